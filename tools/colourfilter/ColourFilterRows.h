#pragma once
// The colour filter window's eight rows: which label each tick stands for,
// and what its count reads.
#include <QString>
#include <QStringList>

#include <array>

namespace colour_filter {

inline constexpr int kRows = 8;

// The label code of row 1..8 (COLOR1..COLOR7, then NEGRO); empty for any other row.
QString codeOfRow(int row);

// The codes of the ticked rows, in the rows' order.
QStringList tickedCodes(const std::array<bool, kRows>& ticks);

// The count texts of the eight rows from the main window's colour box: its
// items 0..7 hold the counts of COLOR1..COLOR7 and NEGRO. A box with fewer
// items (while a folder is indexed, an empty folder) reads "0" for the rest.
std::array<QString, kRows> countTexts(const QStringList& boxTexts);

} // namespace colour_filter
