#pragma once
// What is painted over a grid thumbnail and where: the sidecar and location
// badges at the top right, the file-type badge at the bottom left, the stars
// along the top and the colour band above the name strip. Pure layout, so it
// can be checked without painting; paintOverlays() does the drawing.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace overlays {

// Pictures of the program's resources (":/images/<name>.png").
enum class Picture { Estrella, Xmp, Gps, Raw, Psd, Tif };
QString resourceName(Picture picture); // "ESTRELLA", "XMP", ...

struct Item {
    enum class Kind { Picture, Band };
    Kind kind = Kind::Picture;
    Picture picture = Picture::Estrella; // Kind::Picture: which one, its top-left at rect.topLeft()
    QRect rect;                          // Kind::Band: the filled rectangle
    QColor color;                        // Kind::Band: its colour
    bool operator==(const Item&) const = default;
};

struct Input {
    QRect cell;          // the whole cell: thumbnail width x height
    QString path;        // the photo's file; its extension picks the type badge
    int puntos = 0;      // stars; outside 1..5 draws none
    std::optional<QColor> bandColor; // screen colour of the label; none for "NEGRO" or unknown
    bool hasXmp = false; // a sidecar "<name>.xmp" sits beside the photo
    bool hasGps = false; // the photo's EXIF holds a position
};

// The type badge of a path's kind (plat::fileKind): none for JPEG, PSD for
// Photoshop documents, TIF for TIFF, RAW for every other photo type.
std::optional<Picture> typeBadge(const QString& path);

// The overlays in painting order: sidecar, type badge, location, stars, band.
std::vector<Item> plan(const Input& input);

// Paints a plan. Pictures are loaded from the resources once and kept.
void paintOverlays(QPainter& painter, const std::vector<Item>& items);

} // namespace overlays
