#pragma once
// Photoshop thumbnails: the preview Photoshop stores among its image resources.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace plat::thumbs {

// The JPEG preview held in image resource 1036 (or the older 1033) of the
// PSD/PSB file at `path`, fitted into `box`. Null when there is none.
QImage decodePsdEmbeddedThumbnail(const QString& path, QSize box);

// The same from the file's bytes (the header and resource section suffice).
QImage decodePsdEmbeddedThumbnail(const QByteArray& psd, QSize box);

} // namespace plat::thumbs
