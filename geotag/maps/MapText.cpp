/*
 * Checks coordinate text and turns any other text into JavaScript string literals; these are the
 * two ways text enters map pages and calls.
 */
#include "geotag/maps/MapText.h"

#include <QRegularExpression>

#include <cmath>

namespace maps {

std::optional<QString> coordinateLiteral(const QString& text, bool latitude)
{
    static const QRegularExpression plainNumber(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]{1,3})?$"));
    const QString trimmed = text.trimmed();
    // The pattern accepts "+.5", "3." and "1e-05" but rejects "40,4", "NaN" and an empty text.
    if (!plainNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // QString::toDouble ignores the locale: "." only
    const double limit = latitude ? 90.0 : 180.0;
    // Text such as "1e999" matches the pattern but fails here. The limits are inclusive, so "90"
    // passes as a latitude and "90.5" fails. The trimmed text itself is returned, not a
    // reformatted number.
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return trimmed;
}

QString jsString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '<':
        case '>':
        case '&':
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace maps
