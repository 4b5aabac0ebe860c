#pragma once
// Opening pictures with Exiv2 and writing them back, shared by every part of
// the engine. No Exiv2 exception leaves the engine: reads go through
// guardedRead, writes through rewriteFile, and both catch everything.
#include "platform/jpeg_head_edit.h"
#include "platform/metadata/internal/session.h"
#include "platform/metadata/result.h"

#include <QByteArray>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace meta::internal {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

// Kinds of picture the engine writes metadata into. Camera raw files are
// never written, even where Exiv2 could.
enum class WritableKind { None, Jpeg, Tiff, Png };

// What Exiv2 reads a picture's metadata from, opened before any Session is
// taken (a slow or hostile file never holds up another thread's metadata),
// as regular_file.h opens files, so a named pipe or a device under a
// photo's name is refused at once:
//  - a JPEG: its head, where all its metadata lives, in memory;
//  - any other file up to kReadWholeUpTo: the whole file, in memory;
//  - a larger one (a camera RAW, a big TIFF): the open file itself, which
//    Exiv2 maps, so that a badge probe over a folder of RAW files reads a
//    few pages of each instead of every byte of every file. Its first
//    kReadAhead bytes, where such files keep their metadata (IFDs, maker
//    notes, thumbnails), are read when it is opened, so that the parse in
//    the Session finds them in the page cache and a slow card or a hung
//    mount holds up the thread that asked, not every metadata read. What
//    lies beyond them (a TIFF whose directories a program put at its end)
//    is still read from disk during the parse.
class PictureSource {
public:
    static constexpr qint64 kReadWholeUpTo = 16LL * 1024 * 1024;
    static constexpr qint64 kReadAhead = 1LL * 1024 * 1024;

    PictureSource() = default;
    PictureSource(PictureSource&& other) noexcept;
    PictureSource& operator=(PictureSource&& other) noexcept;
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;
    ~PictureSource();

    // Nothing, with the reason in *why, when the file cannot be read. Never throws.
    static std::optional<PictureSource> open(const QString& path, QString* why);

    // Inside a Session: the picture with its metadata read. Throws Exiv2's errors.
    ImagePtr image() const;

private:
    QByteArray bytes_;
    int fd_ = -1;
};

// Inside a Session. The picture in bytes with its metadata read. Throws
// Exiv2's errors.
ImagePtr openBytes(const QByteArray& bytes);

// The whole picture as Exiv2 holds it (after writeMetadata on a memory image).
QByteArray imageBytes(Exiv2::Image& image);

// What can be written into this picture; path decides between a plain TIFF
// and a camera raw file built like one (empty path: judged by content only).
WritableKind writableKind(const Exiv2::Image& image, const QString& path);

// Status for an exception thrown while opening or reading: an unknown kind
// of file is UnsupportedFormat, anything else (a known kind whose metadata
// cannot be parsed) Damaged.
WriteStatus readFailureStatus(const std::exception& error);
QString errorText(const std::exception& error);

bool fileExists(const QString& path);
void logReadFailure(const QString& path, const char* what, const QString& why);

// Opens the picture at path (PictureSource), then runs read(image) on it
// inside a Session and returns what it returns (a std::optional). Nothing
// when the file is missing, unreadable or damaged, or read throws; the
// reason goes to the debug sink.
template <class Read>
auto guardedRead(const QString& path, const char* what, Read&& read) -> decltype(read(std::declval<Exiv2::Image&>()))
{
    QString why;
    const std::optional<PictureSource> source = PictureSource::open(path, &why);
    if (!source) {
        logReadFailure(path, what, why);
        return std::nullopt;
    }
    try {
        const Session session;
        const ImagePtr image = source->image();
        return read(*image);
    } catch (const std::exception& error) {
        logReadFailure(path, what, errorText(error));
    } catch (...) {
        logReadFailure(path, what, QStringLiteral("unknown error"));
    }
    return std::nullopt;
}

// Checks that a file may be written: it exists, is no link to a file in
// another folder, is a plain file and has write permission bits (root passes
// access(W_OK) on a 0444 file: the bits decide).
WriteResult checkWritable(const QString& path);

// Changes the metadata of the file at path in place: the checks above, then
// edit on a copy in memory, then an atomic replacement of the file (temporary
// file in the same folder, fsync, rename; mode and owner kept). edit sets
// *changed to false when there is nothing to write: the file is then left
// alone. On any failure the file is left byte-identical. Never throws.
// finish, when given, may still patch the bytes Exiv2 produced (parts of the
// file Exiv2 does not handle, such as a JPEG's JFIF header).
using Edit = std::function<WriteResult(Exiv2::Image& image, WritableKind kind, bool* changed)>;
using Finish = std::function<void(QByteArray& bytes, WritableKind kind)>;
WriteResult rewriteFile(const QString& path, const Edit& edit, const Finish& finish = {});

// Changes a JPEG's metadata one head segment at a time (plat::JpegHeadEditor):
// every byte the edit does not replace keeps its value, and the picture data
// and whatever follows it (previews, a camera's trailer) are copied as they
// are, the MPF index and an AFCP trailer's offsets corrected for a head that
// changed size. Exiv2 rebuilds every block it writes from what it understood
// of them, which loses what it did not (maker note offsets, malformed
// datasets, foreign segments): a write made this way changes only what it was
// asked to. Same checks and
// atomic replacement as rewriteFile; the file is left byte-identical when
// the edit changes nothing or anything fails. edit runs outside any Session
// (it takes one itself to use Exiv2). UnsupportedFormat for a file that is no
// JPEG whose head can be read.
using SegmentEdit = std::function<WriteResult(plat::JpegHeadEditor& head)>;
WriteResult rewriteJpegSegments(const QString& path, const SegmentEdit& edit);

WriteResult failure(WriteStatus status, const QString& message);

} // namespace meta::internal
