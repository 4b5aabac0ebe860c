#include "qxcam/Qxdebug.h"

#include <QPlainTextEdit>

#include <cstdio>

namespace DebugLog {

void Line(QPlainTextEdit* memo, const QString& text)
{
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (memo)
        memo->appendPlainText(line);
    static const bool toStderr = qEnvironmentVariableIsSet("QXCAM_LOG");
    if (toStderr) {
        std::fprintf(stderr, "qxcam: %s\n", line.toUtf8().constData());
        std::fflush(stderr);
    }
}

void Separator(QPlainTextEdit* memo) { Line(memo, QString(58, QLatin1Char('-'))); }

} // namespace DebugLog
