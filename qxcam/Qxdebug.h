#pragma once
// qxcam's debug log: lines appended to the window's hidden memo. With
// QXCAM_LOG set in the environment they also go to standard error.
#include <QString>

class QPlainTextEdit;

namespace DebugLog {

void Line(QPlainTextEdit* memo, const QString& text);
// A line of 58 "-".
void Separator(QPlainTextEdit* memo);

} // namespace DebugLog
