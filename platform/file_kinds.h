#pragma once
// Which files are photos, and what kind: the one registry the catalogue, the
// grid, the decoders and the badges all read, so they never disagree.
#include <QString>
#include <QStringList>

namespace plat {

enum class FileKind {
    Jpeg,  // .jpg .jpeg .jpe .jfif
    Tiff,  // .tif .tiff
    Psd,   // .psd .psb
    Raw,   // a camera format LibRaw reads (its embedded preview for thumbnails)
    Other, // anything else (PNG and the like decode through Qt's readers)
};

// By extension, without regard to letter case.
FileKind fileKind(const QString& path);
inline bool isJpegName(const QString& path) { return fileKind(path) == FileKind::Jpeg; }
// By content: the file starts with a JPEG start-of-image marker (FF D8 FF),
// whatever its name says.
bool isJpegFile(const QString& path);

// The 47 types a folder's catalogue and grid list, in their usual order
// ("psd", "tif", "tiff", "JPG", "JPEG", "CR2", "3fr", ... "x3f").
const QStringList& photoExtensions();
// The same as a list of name patterns: "*.psd;*.tif;...;*.x3f".
QString photoMaskPatterns();
// The same as a comma list: "psd,tif,...,x3f".
QString photoMaskList();
// What an import offers: the photo types without PSD and TIFF (44 types), as a comma list.
QString importMaskList();

// Whether the name ends in one of those 47 types, in any letter case.
bool isPhotoName(const QString& path);
// Whether `path` is a photo (isPhotoName) right inside `folder`: absolute,
// written plainly (no "." or ".." steps, no doubled or trailing slash), and
// in that folder itself, not in one below it. What a folder's grid may hold.
bool isPhotoOfFolder(const QString& path, const QString& folder);

// The short type text grids show for a file: "JPEG Bitmap", "TIFF Bitmap",
// "Photoshop PSD", "Portable Network Graphics", "Camera RAW (NEF)"...
QString fileTypeText(const QString& path);

} // namespace plat
