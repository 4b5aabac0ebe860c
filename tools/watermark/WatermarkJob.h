#pragma once
// Watermarking one photo from its file to its target: read, turned upright,
// stamped, encoded as a progressive JPEG of quality 95 behind the source's
// own metadata segments, byte for byte (platform/jpeg_new_picture.h: only
// the orientation, the pixel size and the thumbnail of its EXIF block change),
// and written through a temporary file renamed over the target. Safe to run
// on any thread.
#include "platform/jpeg_codec.h"
#include "tools/watermark/MemoryGate.h"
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

// Why a photo was left without its watermark, for the end message in the
// user's language.
enum class Failure {
    None,
    Missing,           // no longer there
    NotPlainFile,      // a folder, pipe or device has its name
    FileTooLarge,      // larger than anything read whole (plat::kLongestWholeRead)
    Unreadable,        // empty, or no JPEG that can be decoded
    PictureTooLarge,   // more pixels than a whole-picture decode takes
    Damaged,           // over the originals: cut short or corrupt data in a scan
    DataAfterPictures, // over the originals: a motion photo's video, a maker's trailer
    PartsListedBySize, // over the originals: XMP lists the file's parts by size
    MpfPreviews,       // over the originals: preview pictures an MPF index lists
    MetadataNotCarried, // over the originals: its head cannot be carried whole onto the new picture
    ReadOnly,          // over the originals: no write permission bits
    LinkElsewhere,     // over the originals: a link to a photo in another folder
    NameTaken,         // a new file: its name is taken (detail: that name)
    NotWritten,        // the result could not be encoded or written
    NoMemory,          // not enough memory for it
    ChangedMeanwhile,  // over the originals: another program saved it meanwhile; its version stays
};

struct PhotoOutcome {
    bool ok = false;
    Failure failure = Failure::None;
    QString detail; // LinkElsewhere: where the link points; NameTaken: the taken name
    QString reason; // why it failed, in English, for the log
    QString notice; // something the log should know about a success (a new file's metadata not carried)
};

struct UprightPhoto {
    QImage image;                                  // RGB32, upright; null when unreadable
    plat::JpegChroma chroma = plat::JpegChroma::Quarter; // the colour detail to keep when encoding
    int orientation = 1; // the EXIF orientation its pixels were turned by
    // The decoder warned: parts of the picture are grey or smeared. Known
    // for every photo only when readUpright was asked to check.
    bool damaged = false;
};

// The photo in `bytes` turned upright by its orientation; null with a reason
// when it cannot be read. A `canvas` of the right size is decoded into. With
// `checkDamage`, `damaged` tells also of a photo only Qt's reader takes (CMYK).
UprightPhoto readUpright(const QByteArray& bytes, const QString& path, QString* error = nullptr,
                         QImage canvas = QImage(), bool checkDamage = false);

// The photo at `path` upright for the preview: read as a plain file under
// the size limit (never a pipe, never whole when huge); null when it cannot be.
QImage readPreviewPhoto(const QString& path);

// Memory one photo of this size needs while it is watermarked (its pixels and
// the encoder's coefficients), as a batch reserves it beside the file itself.
qint64 memoryNeeded(QSize picture);

// Watermarks `source` into `target`. With `inPlace` the target is the source
// itself, so nothing of the photo may be lost: a source without write
// permission bits is refused (also for root), and so is a link to a photo in
// another folder (plat::StagedFile), a file holding no JPEG picture, a damaged
// photo (the decoder warned: its grey parts would replace what the file still
// holds), one carrying what a new single picture cannot keep (data after its
// pictures, an XMP list of its parts by size, MPF previews), and one whose
// metadata segments cannot be carried whole onto the new picture (an EXIF
// block that cannot be read through). Otherwise the target is a new file:
// whatever has that name already (a file, a link, also one to nothing) is
// left as it is and the photo fails; a source whose head cannot be carried so
// gets its metadata through the metadata engine instead. With a `gate` the
// photo first waits there for the memory its file and its picture need,
// before the file is read. Over the originals, the photo is then held
// against the program's other writers (platform/file_write_lock.h) from its
// read until its new version is in place, and that version is put in place
// only while the photo is the one that was read. Never throws.
PhotoOutcome watermarkPhoto(const QString& source, const QString& target, bool inPlace, const PreparedMark& mark,
                            const Settings& settings, MemoryGate* gate = nullptr);

} // namespace watermark
