#pragma once
// Layout of one grid cell: the picture area on top, the text strips (one
// or two lines) at the bottom. Shared by the grid and the benchmark so both
// decode the same box for a given cell size.
#include <QRect>
#include <QSize>

namespace plat::thumbs {

inline constexpr int kCellPadding = 4;     // between the cell edge and the picture
inline constexpr int kTextStripHeight = 20;
inline constexpr int kCellGap = 8;         // between neighbouring cells

// Where the picture goes inside `cell` above `textLines` strips.
inline QRect pictureArea(const QRect& cell, int textLines = 1)
{
    return cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -(kCellPadding + textLines * kTextStripHeight));
}

// Text strip `line` (0: right under the picture) of a cell with `textLines` strips.
inline QRect textStrip(const QRect& cell, int line = 0, int textLines = 1)
{
    return QRect(cell.left(), cell.bottom() - (textLines - line) * kTextStripHeight + 1, cell.width(), kTextStripHeight);
}

// The box thumbnails are decoded for, for cells of `cellSize`.
inline QSize decodeBox(QSize cellSize, int textLines = 1)
{
    return pictureArea(QRect(QPoint(0, 0), cellSize), textLines).size().expandedTo(QSize(1, 1));
}

} // namespace plat::thumbs
