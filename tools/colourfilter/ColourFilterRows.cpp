#include "tools/colourfilter/ColourFilterRows.h"

#include "services/LabelCodes.h"

namespace colour_filter {

QString codeOfRow(int row)
{
    if (row >= 1 && row <= labels::kCount)
        return labels::code(row);
    if (row == kRows)
        return labels::noLabel();
    return {};
}

QStringList tickedCodes(const std::array<bool, kRows>& ticks)
{
    QStringList codes;
    for (int row = 1; row <= kRows; ++row)
        if (ticks[size_t(row - 1)])
            codes << codeOfRow(row);
    return codes;
}

std::array<QString, kRows> countTexts(const QStringList& boxTexts)
{
    std::array<QString, kRows> out;
    for (int i = 0; i < kRows; ++i)
        out[size_t(i)] = i < boxTexts.size() && !boxTexts.at(i).isEmpty() ? boxTexts.at(i) : QStringLiteral("0");
    return out;
}

} // namespace colour_filter
