/*
 * Builds test photos from a PhotoRecipe, and damages or inspects the EXIF and MPF structures
 * inside JPEG bytes. makePhoto works in a fixed order: Qt writes the pixels, Exiv2 writes what the
 * recipe asks of it directly, the engine's meta writers add orientation, position, IPTC and
 * resolution, Exiv2 adds raw legacy IPTC, and the MPF previews are appended last. photoBytes wraps
 * makePhoto in a temporary folder and returns the file's bytes. The damage and inspection helpers
 * first find the EXIF or MPF segment. They then work through TiffPatch, which reads and writes
 * numbers relative to a TIFF header in either byte order.
 */
#include "tests/support/photo_factory.h"

#include "platform/jpeg_segments.h"
#include "platform/metadata/internal/session.h"
#include "platform/metadata/orientation.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Exiv2 0.27 hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace testing_support {
namespace {

// ---- Exiv2 used directly, for what the engine deliberately does not write ----

// Runs edit on the file's metadata and writes it back; false (with a test
// failure) on any Exiv2 error. Takes the engine's turn, as badge probes may be
// reading on pool threads meanwhile.
bool editWithExiv2(const QString& path, const std::function<void(Exiv2::Image&)>& edit)
{
    try {
        // The session is created before the open and lasts until the edit has been written back,
        // or until an exception leaves the block.
        const meta::internal::Session session;
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        image->readMetadata();
        edit(*image);
        image->writeMetadata();
        return true;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "photo factory: Exiv2 failed on " << path.toStdString() << ": " << error.what();
        return false;
    }
}

Exiv2::URational urational(const meta::Rational& r)
{
    // Both parts are cast to unsigned 32 bits.
    return {uint32_t(r.numerator), uint32_t(r.denominator)};
}

void writeCapture(Exiv2::Image& image, const CaptureRecipe& capture, QSize size)
{
    Exiv2::ExifData& exif = image.exifData();
    // Each field is written only when the capture recipe sets it, so an empty recipe adds no keys.
    if (!capture.make.isEmpty())
        exif["Exif.Image.Make"] = capture.make.toStdString();
    if (!capture.model.isEmpty())
        exif["Exif.Image.Model"] = capture.model.toStdString();
    if (!capture.lens.isEmpty())
        exif["Exif.Photo.LensModel"] = capture.lens.toStdString();
    if (capture.fNumber)
        exif["Exif.Photo.FNumber"] = urational(*capture.fNumber);
    if (capture.exposureTime)
        exif["Exif.Photo.ExposureTime"] = urational(*capture.exposureTime);
    // ISO is stored as a 16-bit value.
    if (capture.iso)
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(*capture.iso);
    if (capture.focalLength)
        exif["Exif.Photo.FocalLength"] = urational(*capture.focalLength);
    if (!capture.dateTimeOriginal.isEmpty())
        exif["Exif.Photo.DateTimeOriginal"] = capture.dateTimeOriginal.toStdString();
    if (capture.pixelDimensions) {
        // The dimensions come from the image as written, not from any field of the capture recipe.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    }
}

// Registers an XMP prefix the test made up, so that Exiv2 accepts its keys.
void registerPrefixOf(const std::string& key)
{
    // For "Xmp.foo.title" the prefix is "foo", the text between the first and second dots.
    const std::size_t first = key.find('.');
    const std::size_t second = key.find('.', first + 1);
    const std::string prefix = key.substr(first + 1, second - first - 1);
    try {
        // A known prefix is left alone. An unknown one shows up here as an empty namespace or as
        // an Exiv2 error, and in either case is registered below.
        if (!Exiv2::XmpProperties::ns(prefix).empty())
            return;
    } catch (const Exiv2::AnyError&) {
        // unknown: registered below
    }
    Exiv2::XmpProperties::registerNs("http://orvinta.test/" + prefix + "/", prefix);
}

void writeExifBytes(Exiv2::ExifData& exif, const QString& key, const QByteArray& bytes)
{
    const Exiv2::ExifKey exifKey(key.toStdString());
    // The value type comes from the key's default type, and the bytes are read little-endian,
    // which matters only for multi-byte types.
    auto value = Exiv2::Value::create(exifKey.defaultTypeId());
    value->read(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()), Exiv2::littleEndian);
    // The value is added as a new entry rather than assigned to an existing key.
    exif.add(exifKey, value.get());
}

QByteArray thumbnailJpeg(QSize size)
{
    QImage thumb(size, QImage::Format_RGB32);
    thumb.fill(Qt::darkGreen);
    // The red block covers the top-left quarter, rounded up: a 10 x 10 thumbnail gets a 3 x 3
    // block.
    QPainter(&thumb).fillRect(0, 0, (size.width() + 3) / 4, (size.height() + 3) / 4, Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    thumb.save(&buffer, "JPG");
    return buffer.data();
}

bool anyDirectExiv2(const PhotoRecipe& recipe)
{
    // When this is false, makePhoto skips its first Exiv2 pass entirely.
    return recipe.capture || !recipe.xmp.isEmpty() || !recipe.exif.isEmpty() || !recipe.exifBytes.isEmpty()
           || recipe.exifThumbnail;
}

// ---- MPF index and previews, as Nikon and Sony cameras write them ----

void appendBig(QByteArray& d, quint32 value, int bytes)
{
    // Writes the most significant byte first, and only the low `bytes` bytes: appendBig(d, 0x1234,
    // 2) appends 12 34.
    for (int i = bytes - 1; i >= 0; --i)
        d.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray app2(const QByteArray& payload)
{
    QByteArray segment("\xFF\xE2", 2);
    // The length field counts itself but not the marker: a 100-byte payload gives 102.
    appendBig(segment, quint32(payload.size() + 2), 2);
    return segment + payload;
}

// One IFD entry, big-endian: a value of four bytes or less is in the entry.
void appendEntry(QByteArray& d, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    appendBig(d, tag, 2);
    appendBig(d, type, 2);
    appendBig(d, count, 4);
    appendBig(d, value, 4);
}

// The start of an MPF block: its name, a big-endian TIFF header and the IFD
// right after it, counting `entries` entries, of which this writes the first:
// MPFVersion "0100".
QByteArray mpfBlock(quint16 entries)
{
    // "MPF\0" comes before the TIFF header ("MM", 42, IFD offset). Every offset inside the block
    // counts from the "MM".
    QByteArray block("MPF\0MM\0*", 8);
    appendBig(block, 8, 4); // IFD right after the header
    appendBig(block, entries, 2);
    appendBig(block, 0xB000, 2); // MPFVersion, UNDEFINED, 4 bytes
    appendBig(block, 7, 2);
    // A count of 4 fits in the entry, so the four version bytes follow inline.
    appendBig(block, 4, 4);
    block.append("0100", 4);
    return block;
}

// A preview JPEG: its own APP2 "MPF" block (the attribute IFD cameras give
// every picture after the first), then Qt's JPEG.
QByteArray previewJpeg(QSize size, int number)
{
    QImage image(size, QImage::Format_RGB32);
    // Each number gets its own colour: number 1 is (70, 120, 200) and number 2 is (110, 120, 200).
    image.fill(QColor(30 + 40 * number, 120, 200));
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height() / 4, Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    QByteArray attributes = mpfBlock(2);                       // MPFVersion, MPIndividualNum
    // number + 1, so preview 1 is individual picture 2.
    appendEntry(attributes, 0xB101, 4, 1, quint32(number + 1)); // LONG
    appendBig(attributes, 0, 4);                               // no next IFD
    // The APP2 segment goes right after the two-byte start marker of Qt's JPEG.
    return buffer.data().left(2) + app2(attributes) + buffer.data().mid(2);
}

// The photo with an MPF index after its EXIF block (or its start) and the
// previews appended, the index pointing at each.
QByteArray withMpfPreviews(const QByteArray& photo, const PhotoRecipe& recipe)
{
    const int timesListed = recipe.mpfTimesListed;
    QList<QByteArray> previews;
    for (const QSize& size : recipe.mpfPreviews)
        previews.append(previewJpeg(size, int(previews.size()) + 1) + recipe.mpfListedAfterEachPreview);
    // Counts every preview once per listing, plus the primary: 2 previews listed twice make 5
    // pictures and an 80-byte MPEntry.
    const quint32 pictures = quint32(previews.size() * timesListed + 1);
    QByteArray index = mpfBlock(3); // MPFVersion, NumberOfImages, MPEntry
    appendEntry(index, 0xB001, 4, 1, pictures); // LONG
    // 8 bytes of TIFF header, 2 of count, three 12-byte entries and 4 of next offset make 50: the
    // MP entries start right after the IFD.
    const quint32 entriesAt = 8 + 2 + 3 * 12 + 4;
    appendEntry(index, 0xB002, 7, 16 * pictures, entriesAt); // UNDEFINED, after the IFD
    appendBig(index, 0, 4);                                   // no next IFD
    const qsizetype entriesStart = index.size();
    // Placeholder zeros fix the index's size now, because the primary's size and every offset
    // below depend on it.
    index.append(QByteArray(16 * qsizetype(pictures), '\0'));

    qsizetype insertAt = 2;
    const auto* data = reinterpret_cast<const unsigned char*>(photo.constData());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(photo.size())))
        if (s.marker == 0xE1 && std::memcmp(data + s.payload, "Exif", 4) == 0)
            insertAt = qsizetype(s.payload + s.length);
    // The TIFF header lands 8 bytes past the insertion point, after the marker and length (4
    // bytes) and "MPF\0" (4 bytes). MP offsets count from there.
    const qsizetype headerStart = insertAt + 4 + 4;
    // The primary grows by the APP2's marker and length and by the index itself.
    const qsizetype firstSize = photo.size() + 4 + index.size();
    QByteArray entries;
    appendBig(entries, 0x20030000, 4); // baseline primary picture
    // The primary's offset stays 0; MpfIndex::picture reads entry 0 from the start of the file.
    appendBig(entries, quint32(firstSize), 4);
    appendBig(entries, 0, 4);
    appendBig(entries, 0, 4);
    // Bytes not listed anywhere sit between the primary and the first preview, so preview offsets
    // begin after them.
    qsizetype at = firstSize + recipe.mpfUnlistedBeforePreviews.size();
    for (const QByteArray& preview : std::as_const(previews)) {
        for (int i = 0; i < timesListed; ++i) {
            appendBig(entries, 0x00010001, 4); // large thumbnail
            appendBig(entries, quint32(preview.size()), 4);
            // Every listing of the same preview repeats its size and offset.
            appendBig(entries, quint32(at - headerStart), 4);
            appendBig(entries, 0, 4);
        }
        at += preview.size();
    }
    index.replace(entriesStart, entries.size(), entries);
    QByteArray file = photo.left(insertAt) + app2(index) + photo.mid(insertAt) + recipe.mpfUnlistedBeforePreviews;
    for (const QByteArray& preview : std::as_const(previews))
        file += preview;
    return file;
}

// ---- damaging EXIF blocks ----

// Reads and patches 16- and 32-bit numbers of a TIFF block inside JPEG bytes.
struct TiffPatch {
    // Held by reference, so the array must outlive the patch.
    QByteArray& d;
    qsizetype base; // where the TIFF header starts
    // The number of bytes from base that reads and writes may touch. Anything outside reads as 0
    // and is never written.
    qsizetype size;
    bool big = false;

    quint32 read(qsizetype at, int bytes) const
    {
        if (at < 0 || at + bytes > size)
            return 0;
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) {
            // Big-endian takes the bytes in order and little-endian reverses them: bytes 01 02
            // read as 0x0102 big-endian and 0x0201 little-endian.
            const quint32 b = uchar(d[base + at + (big ? i : bytes - 1 - i)]);
            v = v << 8 | b;
        }
        return v;
    }
    void write(qsizetype at, int bytes, quint32 v)
    {
        if (at < 0 || at + bytes > size)
            return;
        for (int i = 0; i < bytes; ++i)
            d[base + at + (big ? bytes - 1 - i : i)] = char((v >> (8 * i)) & 0xFF);
    }
    // Calls visit(entryOffset, tag, type, count) for every entry of the IFD at offset.
    void entries(qsizetype offset, const std::function<void(qsizetype, quint16, quint16, quint32)>& visit) const
    {
        // A count out of range reads as 0, so an IFD beyond the block visits nothing.
        const quint32 count = read(offset, 2);
        for (quint32 i = 0; i < count; ++i) {
            // Entries are 12 bytes each and follow the 2-byte count.
            const qsizetype e = offset + 2 + qsizetype(i) * 12;
            visit(e, quint16(read(e, 2)), quint16(read(e + 2, 2)), read(e + 4, 4));
        }
    }
};

int typeSize(quint16 type)
{
    // TIFF type sizes: SHORT and SSHORT take 2 bytes; LONG, SLONG and FLOAT take 4; RATIONAL,
    // SRATIONAL and DOUBLE take 8. BYTE, ASCII, UNDEFINED, SBYTE and unknown types count as 1.
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
    }
}

// An offset far past any block made here, so following it leads out of the segment.
constexpr quint32 kFarAway = 0x7FFFFFF0;

// The APP1 segment holding the JPEG's EXIF block.
std::optional<plat::JpegSegment> exifSegmentOf(const QByteArray& d)
{
    const auto* data = reinterpret_cast<const unsigned char*>(d.constData());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(d.size())))
        if (s.marker == 0xE1 && s.length > 14 && std::memcmp(data + s.payload, "Exif\0\0", 6) == 0)
            return s;
    return std::nullopt;
}

TiffPatch exifPatch(QByteArray& d, const plat::JpegSegment& app1)
{
    // base skips the six bytes of "Exif\0\0". Segment lengths here exclude the length field, so
    // size is the payload after that prefix.
    TiffPatch tiff{d, qsizetype(app1.payload) + 6, qsizetype(app1.length) - 6};
    // "MM" means big-endian; anything else is read as little-endian.
    tiff.big = d[tiff.base] == 'M';
    return tiff;
}

// Where the entry of `tag` lies in the IFD at offset; -1 when it has none.
qsizetype entryOf(const TiffPatch& tiff, qsizetype ifd, quint16 tag)
{
    qsizetype found = -1;
    tiff.entries(ifd, [&](qsizetype e, quint16 t, quint16, quint32) {
        // Only the first entry with the tag is kept.
        if (t == tag && found < 0)
            found = e;
    });
    return found;
}

// The entry of an Exiv2 key ("Exif.Photo.UserComment") in the IFD its group
// names; -1 when the block has none.
qsizetype entryOfKey(const TiffPatch& tiff, const QString& key)
{
    const Exiv2::ExifKey exifKey(key.toStdString());
    const std::string group = exifKey.groupName();
    // The offset of IFD0 is stored at TIFF offset 4.
    const qsizetype ifd0 = tiff.read(4, 4);
    auto pointedAt = [&](qsizetype ifd, quint16 tag) {
        const qsizetype e = entryOf(tiff, ifd, tag);
        // A pointer tag keeps its IFD's offset in the value field, 8 bytes into the entry.
        return e < 0 ? qsizetype(-1) : qsizetype(tiff.read(e + 8, 4));
    };
    qsizetype ifd = -1;
    if (group == "Image")
        ifd = ifd0;
    else if (group == "Photo")
        ifd = pointedAt(ifd0, 0x8769);
    else if (group == "GPSInfo")
        ifd = pointedAt(ifd0, 0x8825);
    else if (group == "Iop")
        ifd = pointedAt(pointedAt(ifd0, 0x8769), 0xA005);
    else if (group == "Thumbnail")
        ifd = tiff.read(ifd0 + 2 + qsizetype(tiff.read(ifd0, 2)) * 12, 4);
    // An offset of 0 means the IFD is absent. Groups not named above also give -1.
    return ifd <= 0 ? -1 : entryOf(tiff, ifd, exifKey.tag());
}

} // namespace

QImage pixelsOf(const PhotoRecipe& recipe)
{
    // Given pixels take precedence over size and colour.
    if (!recipe.pixels.isNull())
        return recipe.pixels;
    QImage image(recipe.size, QImage::Format_RGB32);
    image.fill(recipe.colour);
    return image;
}

bool makePhoto(const QString& path, const PhotoRecipe& recipe)
{
    QImage image = pixelsOf(recipe);
    if (recipe.iccProfile)
        image.setColorSpace(QColorSpace::AdobeRgb);
    // Any format other than JPEG or TIFF is written as PNG.
    const char* format = recipe.format == PhotoRecipe::Format::Jpeg ? "jpeg" : recipe.format == PhotoRecipe::Format::Tiff ? "tiff" : "png";
    QImageWriter writer(path, format);
    if (recipe.format == PhotoRecipe::Format::Jpeg) {
        // Quality and progressive scanning are set only for JPEG.
        writer.setQuality(95);
        writer.setProgressiveScanWrite(recipe.progressive);
    }
    if (!writer.write(image)) {
        ADD_FAILURE() << "photo factory: cannot write " << path.toStdString() << ": " << writer.errorString().toStdString();
        return false;
    }

    if (anyDirectExiv2(recipe)) {
        const bool ok = editWithExiv2(path, [&](Exiv2::Image& photo) {
            // The byte order is set before any EXIF key is added.
            if (recipe.bigEndianExif)
                photo.setByteOrder(Exiv2::bigEndian);
            if (recipe.capture)
                writeCapture(photo, *recipe.capture, image.size());
            for (const auto& [key, value] : recipe.exif)
                photo.exifData()[key.toStdString()].setValue(value.toStdString());
            for (const auto& [key, bytes] : recipe.exifBytes)
                writeExifBytes(photo.exifData(), key, bytes);
            for (const auto& [key, value] : recipe.xmp) {
                // The prefix must be registered before its key is first used.
                registerPrefixOf(key.toStdString());
                photo.xmpData()[key.toStdString()] = value.toStdString();
            }
            if (recipe.exifThumbnail) {
                const QByteArray thumb = thumbnailJpeg(recipe.exifThumbnailSize);
                Exiv2::ExifThumb(photo.exifData())
                    .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), long(thumb.size()));
            }
        });
        if (!ok)
            return false;
    }

    auto check = [&](const meta::WriteResult& result, const char* what) {
        if (!result.ok())
            ADD_FAILURE() << "photo factory: cannot write the " << what << " of " << path.toStdString() << ": "
                          << result.message.toStdString();
        return result.ok();
    };
    // An orientation of 0 leaves the photo's orientation unwritten.
    if (recipe.orientation != 0 && !check(meta::setOrientation(path, recipe.orientation), "orientation"))
        return false;
    if (recipe.gps && !check(meta::writeGps(path, *recipe.gps), "position"))
        return false;
    if (!recipe.iptc.isEmpty() && !check(meta::writeIptc(path, recipe.iptc), "IPTC texts"))
        return false;
    if (recipe.resolution && !check(meta::writeResolution(path, *recipe.resolution), "resolution"))
        return false;

    if (!recipe.legacyIptc.isEmpty()) {
        const bool ok = editWithExiv2(path, [&](Exiv2::Image& photo) {
            Exiv2::IptcData& iptc = photo.iptcData();
            // Removes the envelope's character-set dataset, so the raw bytes added below carry no
            // such declaration.
            const auto mark = iptc.findId(Exiv2::IptcDataSets::CharacterSet, Exiv2::IptcDataSets::envelope);
            if (mark != iptc.end())
                iptc.erase(mark);
            for (const auto& [dataset, bytes] : recipe.legacyIptc) {
                Exiv2::StringValue value(std::string(bytes.constData(), std::size_t(bytes.size())));
                iptc.add(Exiv2::IptcKey(uint16_t(dataset), Exiv2::IptcDataSets::application2), &value);
            }
        });
        if (!ok)
            return false;
    }
    // Last: a metadata write need not keep what follows the photo.
    if (!recipe.mpfPreviews.isEmpty() && !writeBytes(path, withMpfPreviews(readBytes(path), recipe))) {
        ADD_FAILURE() << "photo factory: cannot write the previews of " << path.toStdString();
        return false;
    }
    return true;
}

QByteArray MpfIndex::picture(const QByteArray& file, int i) const
{
    const MpfEntry& e = entries.at(i);
    // The primary is measured from the start of the file; the other pictures are measured from
    // headerStart, as withMpfPreviews writes them.
    const qsizetype start = i == 0 ? 0 : headerStart + qsizetype(e.offset);
    // An entry that reaches past the end of the file gives empty bytes.
    if (start < 0 || start + qsizetype(e.size) > file.size())
        return {};
    return file.mid(start, qsizetype(e.size));
}

std::optional<MpfIndex> readMpfIndex(const QByteArray& jpeg)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size()))) {
        if (s.marker != 0xE2 || s.length < 12 || std::memcmp(data + s.payload, "MPF\0", 4) != 0)
            continue;
        // Copied because TiffPatch needs a writable array; the input stays unchanged.
        QByteArray copy = jpeg;
        TiffPatch tiff{copy, qsizetype(s.payload) + 4, qsizetype(s.length) - 4};
        tiff.big = copy[tiff.base] == 'M';
        MpfIndex index;
        index.headerStart = tiff.base;
        // Walks the IFD at the offset stored 4 bytes into the TIFF header.
        tiff.entries(tiff.read(4, 4), [&](qsizetype e, quint16 tag, quint16, quint32 count) {
            if (tag != 0xB002)
                return;
            const qsizetype at = tiff.read(e + 8, 4);
            // MPEntry holds 16 bytes per picture, with the size at +4 and the offset at +8 of
            // each.
            for (quint32 i = 0; i < count / 16; ++i)
                index.entries.append({tiff.read(at + 16 * i + 4, 4), tiff.read(at + 16 * i + 8, 4)});
        });
        // Only the first MPF APP2 is read. If it lacks an MPEntry, the index comes back with no
        // entries.
        return index;
    }
    return std::nullopt;
}

QByteArray photoBytes(const PhotoRecipe& recipe)
{
    QTemporaryDir dir;
    const char* name = recipe.format == PhotoRecipe::Format::Jpeg ? "photo.jpg" : recipe.format == PhotoRecipe::Format::Tiff ? "photo.tif" : "photo.png";
    const QString path = dir.filePath(QLatin1String(name));
    // Returns empty bytes on any failure. The folder and the photo in it are removed on return.
    if (!dir.isValid() || !makePhoto(path, recipe))
        return {};
    return readBytes(path);
}

bool makePhotoWithFullExif(const QString& path, qsizetype roomLeft, PhotoRecipe recipe)
{
    // Forced to JPEG, because the room is measured in the APP1 segment.
    recipe.format = PhotoRecipe::Format::Jpeg;
    const int at = int(recipe.exifBytes.size());
    const auto withComment = [&](qsizetype length) {
        // An eight-byte "ASCII\0\0\0" character-code prefix, then `length` x's.
        recipe.exifBytes.append({QStringLiteral("Exif.Photo.UserComment"), QByteArray("ASCII\0\0\0", 8) + QByteArray(length, 'x')});
        const bool made = makePhoto(path, recipe);
        // Removed again, so each attempt starts from the caller's list.
        recipe.exifBytes.removeAt(at);
        return made;
    };
    const auto room = [&]() -> qsizetype {
        const std::optional<plat::JpegSegment> app1 = exifSegmentOf(readBytes(path));
        // A length field holds at most 0xFFFF and counts its own two bytes, so the payload can
        // reach 65533. Returns -1 when there is no EXIF block.
        return app1 ? 0xFFFF - 2 - qsizetype(app1->length) : -1;
    };
    // Exiv2 pads values to even lengths: the room left can be one short.
    constexpr qsizetype kFirst = 60000;
    // room() is read after the first build and before the second. For example, 5000 bytes left
    // after 60000 x's with roomLeft 100 leads to a comment of 64900 x's, leaving 100 bytes, or 99
    // after padding.
    if (withComment(kFirst) && room() >= roomLeft && withComment(kFirst + room() - roomLeft)
        && (room() == roomLeft || room() == roomLeft - 1))
        return true;
    ADD_FAILURE() << "photo factory: cannot make an EXIF block of " << path.toStdString() << " that leaves " << roomLeft
                  << " bytes";
    return false;
}

QByteArray damagedExifJpeg(ExifDamage damage, const PhotoRecipe& recipe)
{
    PhotoRecipe jpeg = recipe;
    jpeg.format = PhotoRecipe::Format::Jpeg;
    QByteArray d = photoBytes(jpeg);
    const std::optional<plat::JpegSegment> app1 = exifSegmentOf(d);
    if (!app1) {
        ADD_FAILURE() << "photo factory: the photo has no EXIF block to damage";
        return {};
    }
    // The two-byte length field sits just before the payload.
    const qsizetype lengthField = qsizetype(app1->payload) - 2;
    TiffPatch tiff = exifPatch(d, *app1);
    const qsizetype ifd0 = tiff.read(4, 4);

    switch (damage) {
    case ExifDamage::TruncatedApp1: {
        // Header, entry count and two of the entries; the rest of the block is gone.
        const qsizetype keep = 6 + ifd0 + 2 + 2 * 12;
        d.remove(qsizetype(app1->payload) + keep, qsizetype(app1->length) - keep);
        // With IFD0 at 8, keep is 6 + 8 + 2 + 24 = 40, and the length field becomes 42.
        const int length = int(keep + 2);
        d[lengthField] = char(length >> 8);
        d[lengthField + 1] = char(length & 0xFF);
        break;
    }
    case ExifDamage::App1BeyondFile:
        // Claims 0xFFF0 (65520) bytes, then cuts the file halfway through the original payload.
        d[lengthField] = char(0xFF);
        d[lengthField + 1] = char(0xF0);
        d.truncate(qsizetype(app1->payload) + qsizetype(app1->length) / 2);
        break;
    case ExifDamage::BadIfd0Offset:
        tiff.write(4, 4, kFarAway);
        break;
    case ExifDamage::BadSubIfdOffsets:
        tiff.entries(ifd0, [&](qsizetype e, quint16 tag, quint16, quint32) {
            // Only IFD0's pointers to the Exif and GPS IFDs are redirected.
            if (tag == 0x8769 || tag == 0x8825)
                tiff.write(e + 8, 4, kFarAway);
        });
        break;
    case ExifDamage::BadValueOffsets: {
        // The IFD offsets are gathered before any write, so the pointers read here are still
        // intact.
        std::vector<qsizetype> ifds{ifd0};
        tiff.entries(ifd0, [&](qsizetype e, quint16 tag, quint16, quint32) {
            if (tag == 0x8769 || tag == 0x8825)
                ifds.push_back(tiff.read(e + 8, 4));
        });
        for (const qsizetype ifd : ifds)
            tiff.entries(ifd, [&](qsizetype e, quint16 tag, quint16 type, quint32 count) {
                // Values of 4 bytes or less sit inside the entry and are left alone, as are
                // pointers, so the sub-IFDs stay reachable. Widening to qint64 keeps count times
                // size from overflowing.
                if (tag != 0x8769 && tag != 0x8825 && qint64(count) * typeSize(type) > 4)
                    tiff.write(e + 8, 4, kFarAway);
            });
        break;
    }
    case ExifDamage::LoopingIfds: {
        const quint32 count = tiff.read(ifd0, 2);
        // Sets IFD0's next-IFD field to IFD0 itself, so a reader following the chain comes back to
        // where it started.
        tiff.write(ifd0 + 2 + qsizetype(count) * 12, 4, quint32(ifd0));
        break;
    }
    }
    return d;
}

QByteArray withDamagedExifThumbnail(const QByteArray& jpeg, ThumbnailDamage damage)
{
    QByteArray d = jpeg;
    const std::optional<plat::JpegSegment> app1 = exifSegmentOf(d);
    if (!app1) {
        ADD_FAILURE() << "photo factory: the photo has no EXIF block";
        return {};
    }
    TiffPatch tiff = exifPatch(d, *app1);
    // Both entries lie in IFD1.
    const qsizetype start = entryOfKey(tiff, QStringLiteral("Exif.Thumbnail.JPEGInterchangeFormat"));
    const qsizetype length = entryOfKey(tiff, QStringLiteral("Exif.Thumbnail.JPEGInterchangeFormatLength"));
    if (start < 0 || length < 0) {
        ADD_FAILURE() << "photo factory: the photo has no EXIF thumbnail to damage";
        return {};
    }
    const quint32 size = tiff.read(length + 8, 4);
    switch (damage) {
    case ThumbnailDamage::CutShort:
        // The listed length is two bytes short, so for a thumbnail ending in its end marker, that
        // marker falls outside.
        tiff.write(length + 8, 4, size - 2);
        break;
    case ThumbnailDamage::NotJpeg:
        // Overwritten in place with the same number of bytes, so every offset stays valid.
        d.replace(tiff.base + tiff.read(start + 8, 4), size, QByteArray(size, 'U'));
        break;
    }
    return d;
}

QByteArray withZeroExifValueAfterThumbnail(const QByteArray& jpeg, const QString& key)
{
    QByteArray d = jpeg;
    const std::optional<plat::JpegSegment> app1 = exifSegmentOf(d);
    if (!app1) {
        ADD_FAILURE() << "photo factory: the photo has no EXIF block";
        return {};
    }
    TiffPatch tiff = exifPatch(d, *app1);
    const qsizetype entry = entryOfKey(tiff, key);
    // The value's size is count times type size: a 20-byte ASCII value gives 20.
    const qsizetype size = entry < 0 ? 0 : qsizetype(tiff.read(entry + 4, 4)) * typeSize(quint16(tiff.read(entry + 2, 2)));
    // A value of 4 bytes or less is stored inside its entry, so there is nothing outside to move.
    if (size <= 4) {
        ADD_FAILURE() << "photo factory: no value of " << key.toStdString() << " outside its entry";
        return {};
    }
    const qsizetype blockEnd = qsizetype(app1->payload + app1->length);
    // The zeros go at the end of the APP1 payload.
    d.insert(blockEnd, QByteArray(size, '\0'));
    // The length field counts itself: a 5000-byte payload plus 20 zeros gives 5022.
    const int segmentLength = int(app1->length) + 2 + int(size);
    d[qsizetype(app1->payload) - 2] = char(segmentLength >> 8);
    d[qsizetype(app1->payload) - 1] = char(segmentLength & 0xFF);
    // The offset counts from the TIFF header. tiff.size still holds the old size, but the entry
    // lies inside it.
    tiff.write(entry + 8, 4, quint32(blockEnd - tiff.base));
    return d;
}

QByteArray exifValueBytes(const QByteArray& jpeg, const QString& key)
{
    // Copied because TiffPatch needs a writable array.
    QByteArray d = jpeg;
    const std::optional<plat::JpegSegment> app1 = exifSegmentOf(d);
    if (!app1)
        return {};
    const TiffPatch tiff = exifPatch(d, *app1);
    const qsizetype entry = entryOfKey(tiff, key);
    const qsizetype size = entry < 0 ? 0 : qsizetype(tiff.read(entry + 4, 4)) * typeSize(quint16(tiff.read(entry + 2, 2)));
    if (size <= 4)
        return {};
    // The value lies at the TIFF header's position plus the offset stored in the entry.
    return d.mid(tiff.base + qsizetype(tiff.read(entry + 8, 4)), size);
}

QImage storedPixels(const QString& path)
{
    QImageReader reader(path);
    // The EXIF orientation is not applied, so the pixels come back as stored.
    reader.setAutoTransform(false);
    // Converting to RGB32 lets pictures read from different formats compare equal.
    QImage pixels = reader.read().convertToFormat(QImage::Format_RGB32);
    pixels.setColorSpace(QColorSpace()); // pixels only: QImage's == also compares colour spaces
    return pixels;
}

} // namespace testing_support

#pragma GCC diagnostic pop
