#pragma once
// Paints one grid cell: background, picture (or its placeholder) and the
// caption strip (and the info strip under it), in the dark look of the program.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace plat::thumbs {

struct CellLook {
    QColor viewBackground{0x33, 0x33, 0x33};
    QColor selectedBackground{0x4D, 0x4D, 0x4D};
    QColor textBackground{0x33, 0x33, 0x35};
    QColor text{Qt::white};
    QColor placeholder{0x26, 0x26, 0x26};
    QColor placeholderFrame{0x55, 0x55, 0x55};
    QColor currentFrame{0x80, 0x80, 0x80};
    // How a picture decoded for another size is scaled to its box: filtered
    // (smooth) or nearest pixel (fast).
    Qt::TransformationMode scaling = Qt::SmoothTransformation;
    // A caption too wide for its strip is first drawn smaller (down to 70 %
    // of the font) and only then cut: for texts that are useless cut, such
    // as a position.
    bool shrinkCaption = false;
};

enum class PictureState { Ready, Loading, Failed };

struct CellContent {
    QImage picture;          // used when Ready
    PictureState state = PictureState::Loading;
    QString caption;         // under the picture
    std::optional<QString> info; // a second line under the caption, when the grid shows one
    QString placeholderText; // shown when Failed (e.g. the extension)
    bool selected = false;
    bool current = false;
};

// Paints the picture of `content` centred in `area` (scaled down to fit), or
// its placeholder when it failed; returns where it went (`area` while it
// is still loading).
QRect paintCellPicture(QPainter& painter, const QRect& area, const CellContent& content, const CellLook& look);

// Paints `content` into `cell` and returns where the picture (or the
// placeholder) went.
QRect paintCell(QPainter& painter, const QRect& cell, const CellContent& content, const CellLook& look);

} // namespace plat::thumbs
