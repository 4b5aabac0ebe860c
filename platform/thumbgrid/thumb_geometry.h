#pragma once
// Layout of one grid cell: the picture area on top, the file name strip at
// the bottom. Shared by the grid and the benchmark so both decode the same
// box for a given cell size.
#include <QRect>
#include <QSize>

namespace plat::thumbs {

inline constexpr int kCellPadding = 4;     // between the cell edge and the picture
inline constexpr int kTextStripHeight = 20;
inline constexpr int kCellGap = 8;         // between neighbouring cells

// Where the picture goes inside `cell`.
inline QRect pictureArea(const QRect& cell)
{
    return cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -(kCellPadding + kTextStripHeight));
}

// The strip under the picture that carries the file name.
inline QRect textStrip(const QRect& cell)
{
    return QRect(cell.left(), cell.bottom() - kTextStripHeight + 1, cell.width(), kTextStripHeight);
}

// The box thumbnails are decoded for, for cells of `cellSize`.
inline QSize decodeBox(QSize cellSize)
{
    return pictureArea(QRect(QPoint(0, 0), cellSize)).size().expandedTo(QSize(1, 1));
}

} // namespace plat::thumbs
