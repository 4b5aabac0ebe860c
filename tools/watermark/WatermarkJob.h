#pragma once
// Watermarking one photo from its file to its target: read, turned upright,
// stamped, encoded as a progressive JPEG of quality 95 with the source's
// EXIF, IPTC, XMP and ICC carried over (orientation reset to 1), and written
// through a temporary file renamed over the target. Safe to run on any thread.
#include "platform/jpeg_codec.h"
#include "tools/watermark/WatermarkRenderer.h"
#include "tools/watermark/WatermarkSettings.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace watermark {

// Where the batch writes its results (the output options window's choice).
enum class OutputMode {
    OtherFolder = 1, // the same name in another folder
    Prefix = 2,      // "WM_" before the name, beside the source
    Overwrite = 3,   // over the source itself
};

inline constexpr int kJpegQuality = 95;

// The target of `source` in each mode, spelled as the batch records it: in
// another folder, the folder as typed + "/" + the name; with the prefix, the
// source's folder with its closing "/" + "/WM_" + the name (the doubled
// separator is harmless); over the source, the source itself.
QString targetPath(const QString& source, OutputMode mode, const QString& otherFolder);

struct PhotoOutcome {
    bool ok = false;
    QString reason; // why it failed, for the log and the end message
    QString notice; // something the log should know about a success (metadata not carried)
};

struct UprightPhoto {
    QImage image;                                  // RGB32, upright; null when unreadable
    plat::JpegChroma chroma = plat::JpegChroma::Quarter; // the colour detail to keep when encoding
};

// The photo in `bytes` turned upright by its orientation; null with a reason
// when it cannot be read. A `canvas` of the right size is decoded into.
UprightPhoto readUpright(const QByteArray& bytes, const QString& path, QString* error = nullptr,
                         QImage canvas = QImage());

class MemoryGate;

// Memory one photo of this size needs while it is watermarked (its pixels and
// the encoder's coefficients), as a batch reserves it.
qint64 memoryNeeded(QSize picture);

// Watermarks `source` into `target`. With `inPlace` the target is the source
// itself: a source without write permission bits is refused (also for root),
// and so is a link to a photo in another folder (plat::StagedFile). Otherwise
// the target is a new file: whatever has that name already (a file, a link,
// also one to nothing) is left as it is and the photo fails. With a `gate`
// the photo waits for its memory there first.
PhotoOutcome watermarkPhoto(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                            const Settings& settings, MemoryGate* gate = nullptr);

} // namespace watermark
