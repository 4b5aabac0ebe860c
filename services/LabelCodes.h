#pragma once
// The colour label codes stored in the catalogue: "NEGRO" for no label and
// "COLOR1".."COLOR7" for the seven labels, whose screen colours the user picks.
#include <QColor>
#include <QString>

namespace labels {

inline constexpr int kCount = 7; // COLOR1..COLOR7

inline QString noLabel() { return QStringLiteral("NEGRO"); }
// The fixed screen colour of "NEGRO" on the label swatches and in the colour
// filter box; it draws no band on thumbnails.
inline QColor noLabelColour() { return QColor(0x4E, 0x4E, 0x4E); }

// "COLOR1".."COLOR7" for n = 1..7.
inline QString code(int n) { return QStringLiteral("COLOR") + QString::number(n); }

// 1..7 for "COLOR1".."COLOR7" (exactly, letter case counts); 0 for anything else, "NEGRO" included.
inline int number(const QString& code)
{
    if (code.size() != 6 || !code.startsWith(QLatin1String("COLOR")))
        return 0;
    const int n = code.at(5).digitValue();
    return n >= 1 && n <= kCount ? n : 0;
}

// One of the eight codes a catalogue row may hold.
inline bool isCode(const QString& code) { return code == noLabel() || number(code) != 0; }

} // namespace labels
