#pragma once
// Helpers shared by the metadata engine's tests: independent looks at what
// the engine wrote, through Exiv2 itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <locale>
#include <optional>
#include <ostream>
#include <utility>

namespace metadata_test {

// Every EXIF key of the file, sorted ("Exif.Image.Make", ...).
QStringList exifKeys(const QString& path);
// Every XMP key, sorted.
QStringList xmpKeys(const QString& path);
// The value of an EXIF tag as Exiv2 writes it in text ("2 2 0 0", "33/1 52/1 76800/10000").
std::optional<QString> exifValue(const QString& path, const QString& key);
std::optional<QString> xmpValue(const QString& path, const QString& key);
// The bytes of each value of an IPTC dataset ("Iptc.Envelope.CharacterSet", "Iptc.Application2.Caption").
QList<QByteArray> iptcBytes(const QString& path, const QString& key);
// Every IPTC dataset of the file in file order: (key, bytes).
QList<std::pair<QString, QByteArray>> iptcDatasets(const QString& path);

// How an EXIF tag is stored: Exiv2's name of its type ("Ascii", "Byte",
// "Rational"), its count and its bytes as they lie in the file.
struct ExifStorage {
    QString type;
    long count = 0;
    QByteArray bytes;
    bool operator==(const ExifStorage&) const = default;
};
std::optional<ExifStorage> exifStorage(const QString& path, const QString& key);
// Every EXIF tag Exiv2 reads in the file, maker notes' included, with how it
// is stored, in Exiv2's order; empty when the file cannot be read.
QList<std::pair<QString, ExifStorage>> exifTags(const QString& path);
// The same without the tags whose keys `leftOut` picks, in Exiv2's order.
QList<std::pair<QString, ExifStorage>> exifTagsBut(const QString& path, const std::function<bool(const QString&)>& leftOut);
inline void PrintTo(const ExifStorage& s, std::ostream* os)
{
    *os << s.type.toStdString() << ", count " << s.count << ", bytes " << s.bytes.toHex(' ').toStdString();
}

// A JPEG taken apart at its head, independently of what the engine wrote:
// each segment before the scan whole (marker, length and payload, as it lies
// in the file) and the rest (the scan's header, the picture and whatever
// follows it).
struct JpegParts {
    QList<QByteArray> segments;
    QByteArray rest;

    // The place of the first segment of `marker` whose payload starts with
    // `id`; -1 when there is none.
    int find(unsigned char marker, const QByteArray& id = {}) const;
    // The JPEG put together again: its start marker, the segments, the rest.
    QByteArray joined() const;
};
JpegParts jpegParts(const QByteArray& file);

// The JPEG with `bytes` appended to its EXIF block, the block's segment
// grown to hold them: bytes no IFD points at.
QByteArray withBytesEndingTheExifBlock(const QByteArray& jpeg, const QByteArray& bytes);

// The ICC profile the file carries (empty when none).
QByteArray iccProfile(const QString& path);
// Whether the file has an EXIF thumbnail.
bool hasExifThumbnail(const QString& path);

// While it lives, numbers are written with a decimal comma everywhere: the C
// library (a German locale compiled on the spot with localedef, as test
// machines seldom have one installed), the C++ global locale and Qt's default
// locale. active() is false when no such C locale could be made (Qt's default
// is still German then).
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    QByteArray savedNumeric_;
    std::locale savedGlobal_;
    QTemporaryDir definitions_;
};

} // namespace metadata_test
