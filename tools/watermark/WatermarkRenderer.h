#pragma once
// Drawing a watermark: the layer is made once from the settings (text with its
// soft shadow, or the PNG turned by its angle) and then stamped onto each
// photo at its position with the chosen transparency.
#include "tools/watermark/WatermarkSettings.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace watermark {

struct PreparedMark {
    QImage layer; // ARGB32_Premultiplied: the watermark as drawn (shadow included, picture turned)
    QPoint inset; // where the watermark box's top-left corner lies inside `layer`
    QSize box;    // the size placement works with: the text's extent or the unturned picture

    bool isNull() const { return layer.isNull(); }
};

// The picture at `path` (the PNG of a picture watermark), upright; null with
// a reason when it is no plain file or cannot be read.
QImage readPicture(const QString& path, QString* error = nullptr);

// The pixel height of a font size in points on a photo (96 dots per inch).
int fontPixelSize(int points);

// Makes the watermark layer. Null, with a reason, when a picture watermark's
// PNG cannot be read or there is nothing to draw (empty text, size 0).
PreparedMark prepareMark(const Settings& settings, QString* error = nullptr);

// Where the watermark box goes on a photo of this size.
QPoint markPosition(const Settings& settings, const PreparedMark& mark, QSize photo);

// Stamps the mark onto `photo` (RGB32 or ARGB32 premultiplied) at its
// position. Transparency 0 leaves the photo untouched.
void stampMark(QImage& photo, const PreparedMark& mark, const Settings& settings);

// A soft shadow of `shape`'s coverage: moved by `offset`, blurred by about
// `radius` pixels and filled with `colour` (its alpha is the shadow's strength).
QImage softShadow(const QImage& shape, int radius, QPoint offset, const QColor& colour);

} // namespace watermark
