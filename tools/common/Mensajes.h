#pragma once
// Texts and messages of the tool windows: every text in the user's language
// by (form, key), shown in the program's message box.
#include <QString>
#include <QStringList>

class QDialog;

namespace herr {

// The text of (form, key) in the active language.
QString Texto(int form, const QString& key);

// `lines` one under another for a message, the first `most` of them and
// "..." when there are more.
QString Lista(const QStringList& lines, int most = 12);

// The program's message box (Form6) with a title, a text and a kind (0
// information, 1 question, 3 error); before it exists, the system's.
void Mensaje(const QString& title, const QString& text, int kind);
// A yes/no question in the program's message box: true only for Yes.
bool Pregunta(const QString& title, const QString& text);

// Shows a tool window modally through the dialogs door, maximised when asked.
int MuestraModal(QDialog* window, bool maximised);

} // namespace herr
