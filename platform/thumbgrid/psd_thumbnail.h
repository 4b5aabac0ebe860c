#pragma once
// Photoshop thumbnails: the preview Photoshop stores among its image
// resources, or else the merged image every PSD/PSB carries after its layers.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat::thumbs {

// A thumbnail of the PSD/PSB file at `path` fitted into `box`: the embedded
// preview when there is one (cheap), otherwise the merged image, sampled down
// while it is read. Null when neither can be read. A file larger than a
// thumbnail reads whole (decode_budget.h) gives only its embedded preview.
QImage decodePsdThumbnail(const QString& path, QSize box);

// The same from the file's bytes.
QImage decodePsdThumbnail(const QByteArray& psd, QSize box);

// Only the JPEG preview held in image resource 1036 (or the older 1033),
// fitted into `box`. Null when there is none.
QImage decodePsdEmbeddedThumbnail(const QByteArray& psd, QSize box);

// Only the merged image (raw or PackBits; bitmap, grayscale, duotone,
// indexed, RGB, CMYK or multichannel; 1, 8, 16 or 32 bits), fitted into
// `box`. Null for anything else and for damaged or cut-off data.
QImage decodePsdMergedImage(const QByteArray& psd, QSize box);


} // namespace plat::thumbs
