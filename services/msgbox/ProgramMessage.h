#pragma once
// The program's message: through its own message box (Form6) when that
// exists, else through a plain message box of the dialog door (while the
// windows are still being created).
#include <QString>

class QWidget;

// kind as TForm6::MsgBox: 0 information, 1 question, 3 error. True only for a
// question answered Yes.
bool showProgramMessage(QWidget* owner, const QString& title, const QString& text, int kind);
