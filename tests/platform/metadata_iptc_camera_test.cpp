// IPTC written into real camera files and into IPTC other programs made
// (tests/platform/camera_files): the written file, read back with Exiv2 and
// taken apart segment by segment and resource by resource, differs from the
// original only in the datasets asked for, the XMP properties mirroring them
// and the Photoshop digest that covers them. Maker notes, MPF previews,
// comments and the picture keep their bytes.
#include "platform/metadata/internal/session.h"
#include "platform/metadata/iptc.h"
#include "tests/platform/camera_files.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

using metadata_test::cameraFile;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

const QByteArray kPhotoshop("Photoshop 3.0\0", 14);
const QByteArray kXmp("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kUtf8Mark("\x1B%G");

// ---- The file taken apart, independently of the engine -------------------

struct Segment {
    unsigned char marker = 0;
    QByteArray bytes; // the whole segment, marker and length included

    QByteArray payload() const { return bytes.mid(4); }
    bool isPhotoshop() const { return marker == 0xED && payload().startsWith(kPhotoshop); }
    bool isMainXmp() const { return marker == 0xE1 && payload().startsWith(kXmp); }
    bool isMpf() const { return marker == 0xE2 && payload().startsWith(QByteArray("MPF\0", 4)); }
    bool operator==(const Segment&) const = default;
};

void PrintTo(const Segment& s, std::ostream* os)
{
    *os << "segment FF" << QByteArray(1, char(s.marker)).toHex().toStdString() << " of " << s.bytes.size() << " bytes";
}

struct Jpeg {
    std::vector<Segment> segments; // before the scan
    QByteArray rest;               // the scan's header, the picture and whatever follows it
};

Jpeg split(const QByteArray& file)
{
    const metadata_test::JpegParts parts = metadata_test::jpegParts(file);
    Jpeg jpeg;
    for (const QByteArray& s : parts.segments)
        jpeg.segments.push_back({uchar(s[1]), s});
    jpeg.rest = parts.rest;
    return jpeg;
}

// The segments an IPTC write must leave byte for byte (the MPF index is
// checked through the previews it points at).
std::vector<Segment> untouchable(const Jpeg& jpeg)
{
    std::vector<Segment> out;
    for (const Segment& s : jpeg.segments)
        if (!s.isPhotoshop() && !s.isMainXmp() && !s.isMpf())
            out.push_back(s);
    return out;
}

struct Resource {
    int id = 0;
    QByteArray bytes; // the whole resource, padding included
    QByteArray data;
    qsizetype dataStart = 0; // in the joined stream
    bool operator==(const Resource& o) const { return id == o.id && bytes == o.bytes; }
};

void PrintTo(const Resource& r, std::ostream* os)
{
    *os << "resource 0x" << QByteArray::number(r.id, 16).toStdString() << " of " << r.bytes.size() << " bytes";
}

QByteArray photoshopStream(const Jpeg& jpeg)
{
    QByteArray stream;
    for (const Segment& s : jpeg.segments)
        if (s.isPhotoshop())
            stream += s.payload().mid(kPhotoshop.size());
    return stream;
}

std::vector<Resource> resourcesIn(const QByteArray& stream)
{
    std::vector<Resource> resources;
    qsizetype at = 0;
    const auto number = [&](qsizetype from, int bytes) {
        quint32 n = 0;
        for (int i = 0; i < bytes; ++i)
            n = n << 8 | uchar(stream[from + i]);
        return n;
    };
    while (stream.size() - at >= 12 && stream.mid(at, 4) == "8BIM") {
        const qsizetype name = (uchar(stream[at + 6]) + 2) & ~1;
        const qsizetype size = number(at + 6 + name, 4);
        const qsizetype data = at + 6 + name + 4;
        const qsizetype end = data + size + (size & 1);
        resources.push_back({int(number(at + 4, 2)), stream.mid(at, end - at), stream.mid(data, size), data});
        at = end;
    }
    EXPECT_EQ(at, stream.size()) << "the Photoshop block does not end with its last resource";
    return resources;
}

std::vector<Resource> photoshopResources(const Jpeg& jpeg)
{
    return resourcesIn(photoshopStream(jpeg));
}

QByteArray segmentBytes(unsigned char marker, const QByteArray& payload)
{
    const qsizetype length = payload.size() + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

bool isAscii(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

std::optional<Resource> resource(const std::vector<Resource>& resources, int id)
{
    for (const Resource& r : resources)
        if (r.id == id)
            return r;
    return std::nullopt;
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// ---- Exiv2's reading -----------------------------------------------------

void withExiv2(const QString& path, const std::function<void(Exiv2::Image&)>& look)
{
    const meta::internal::Session session;
    auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
    image->readMetadata();
    look(*image);
}

// Every EXIF tag, maker notes included, in order: key, type, count and bytes.
QStringList exifTags(const QString& path)
{
    QStringList tags;
    withExiv2(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Exifdatum& d : image.exifData()) {
            QByteArray bytes(d.size(), Qt::Uninitialized);
            d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
            tags.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(QString::fromStdString(d.key()), QLatin1String(d.typeName() ? d.typeName() : "?"))
                            .arg(d.count())
                            .arg(QString::fromLatin1(bytes.toHex())));
        }
    });
    return tags;
}

QMap<QString, QString> xmpProperties(const QString& path)
{
    QMap<QString, QString> properties;
    withExiv2(path, [&](Exiv2::Image& image) {
        for (const Exiv2::Xmpdatum& d : image.xmpData())
            properties.insert(QString::fromStdString(d.key()), QString::fromStdString(d.toString()));
    });
    return properties;
}

using Datasets = QList<std::pair<QString, QByteArray>>;

// The datasets of `before` with every value of `key` replaced by `values`
// where the first stood.
Datasets replaced(const Datasets& before, const QString& key, const QList<QByteArray>& values)
{
    Datasets out;
    bool placed = false;
    for (const auto& dataset : before) {
        if (dataset.first != key) {
            out.append(dataset);
        } else if (!placed) {
            placed = true;
            for (const QByteArray& value : values)
                out.append({key, value});
        }
    }
    return out;
}

// The file with its AFCP trailer's offsets moved by `growth`, as a head
// ending at `headEnd` that grew by that much moves them: the trailer is the
// last one after the head whose end record (at the file's end, or under
// other programs' trailers) points at a header of its own; offsets into the
// head stay.
QByteArray withAfcpMoved(const QByteArray& file, qsizetype headEnd, qint64 growth)
{
    for (qsizetype end = file.lastIndexOf("AXS"); end >= headEnd; end = end > 0 ? file.lastIndexOf("AXS", end - 1) : -1) {
        if (end + 12 > file.size() || (file[end + 3] != '!' && file[end + 3] != '*'))
            continue;
        const bool big = file[end + 3] == '!';
        const auto number = [&](qsizetype at, int bytes) {
            quint32 n = 0;
            for (int i = 0; i < bytes; ++i)
                n |= quint32(uchar(file[at + i])) << (8 * (big ? bytes - 1 - i : i));
            return n;
        };
        const qsizetype start = number(end + 4, 4);
        if (start < headEnd || start + 12 > end || file.mid(start, 4) != file.mid(end, 4))
            continue;
        const qsizetype count = number(start + 6, 2);
        if (start + 12 + 12 * count > end)
            continue;
        QByteArray moved = file;
        const auto put = [&](qsizetype at, qint64 value) {
            for (int i = 0; i < 4; ++i)
                moved[at + i] = char(quint32(value) >> (8 * (big ? 3 - i : i)));
        };
        put(end + 4, start + growth);
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype field = start + 12 + 12 * i + 8;
            if (number(field, 4) >= quint32(headEnd))
                put(field, number(field, 4) + growth);
        }
        return moved;
    }
    return file;
}

// ---- The cases -----------------------------------------------------------

struct CameraCase {
    const char* name;
    const char* file;
    int dataset;
    QString text;
    const char* mirror;  // the XMP property that follows, where the file has it
    QString mirrorValue; // as Exiv2 shows it
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class CameraFileIptc : public ::testing::TestWithParam<CameraCase> {
protected:
    QString copy(const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(metadata_test::copyCameraFile(QLatin1String(name), path));
        return path;
    }
    QTemporaryDir dir;
};

TEST_P(CameraFileIptc, OnlyTheDatasetItsXmpMirrorAndTheDigestChange)
{
    const CameraCase& c = GetParam();
    const QString path = copy(c.file);
    const QByteArray original = readBytes(path);
    const Jpeg before = split(original);
    const QStringList exifBefore = exifTags(path);
    Datasets iptcBefore = metadata_test::iptcDatasets(path);
    const QMap<QString, QString> xmpBefore = xmpProperties(path);

    const meta::WriteResult written = meta::writeIptc(path, c.dataset, {c.text});

    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(meta::readIptcDataset(path, c.dataset), QStringList{c.text});
    const Jpeg after = split(readBytes(path));

    // Segment by segment: only the Photoshop block and the XMP packet were
    // written; after the head, only an AFCP trailer's offsets follow it.
    EXPECT_EQ(untouchable(after), untouchable(before));
    const qsizetype headEnd = original.size() - before.rest.size();
    const qint64 growth = readBytes(path).size() - original.size();
    EXPECT_EQ(after.rest, split(withAfcpMoved(original, headEnd, growth)).rest);
    if (const auto mpf = testing_support::readMpfIndex(original)) {
        const QByteArray now = readBytes(path);
        const auto moved = testing_support::readMpfIndex(now);
        ASSERT_TRUE(moved.has_value());
        ASSERT_EQ(moved->entries.size(), mpf->entries.size());
        for (int i = 1; i < mpf->entries.size(); ++i) {
            if (!mpf->picture(original, i).isEmpty()) { // ExifTool's own file lists pictures it does not hold
                EXPECT_EQ(moved->picture(now, i), mpf->picture(original, i)) << "MPF picture " << i;
            }
        }
    }

    // Tag by tag, as Exiv2 reads them: maker notes included.
    EXPECT_EQ(exifTags(path), exifBefore);

    // Dataset by dataset, in order.
    const QString key = QStringLiteral("Iptc.Application2.") + (c.dataset == meta::iptc::ObjectName ? "ObjectName" : "Keywords");
    Datasets expected;
    if (iptcBefore.isEmpty()) {
        if (!isAscii(c.text))
            expected.append({QStringLiteral("Iptc.Envelope.CharacterSet"), kUtf8Mark});
        expected.append({QStringLiteral("Iptc.Application2.RecordVersion"), QByteArray("\x00\x04", 2)});
        expected.append({key, c.text.toUtf8()});
    } else {
        expected = replaced(iptcBefore, key, {c.text.toUtf8()});
    }
    EXPECT_EQ(metadata_test::iptcDatasets(path), expected);

    // Resource by resource: the IPTC block changes, the digest only where it matched.
    const std::vector<Resource> resourcesBefore = photoshopResources(before);
    const std::vector<Resource> resourcesAfter = photoshopResources(after);
    if (resourcesBefore.empty()) {
        ASSERT_EQ(resourcesAfter.size(), 1u);
        EXPECT_EQ(resourcesAfter[0].id, 0x0404);
        // The new block stands after the APP0-APP12 segments that lead the head.
        std::size_t place = 0;
        while (place < before.segments.size() && before.segments[place].marker >= 0xE0 && before.segments[place].marker <= 0xEC)
            ++place;
        ASSERT_LT(place, after.segments.size());
        EXPECT_TRUE(after.segments[place].isPhotoshop());
    } else {
        ASSERT_EQ(resourcesAfter.size(), resourcesBefore.size());
        const std::optional<Resource> iptc = resource(resourcesBefore, 0x0404);
        ASSERT_TRUE(iptc.has_value());
        const bool digestMatched = resource(resourcesBefore, 0x0425) && resource(resourcesBefore, 0x0425)->data == md5(iptc->data);
        for (std::size_t i = 0; i < resourcesBefore.size(); ++i) {
            EXPECT_EQ(resourcesAfter[i].id, resourcesBefore[i].id);
            if (resourcesBefore[i].id == 0x0425 && digestMatched) {
                EXPECT_EQ(resourcesAfter[i].data, md5(resource(resourcesAfter, 0x0404)->data));
            } else if (resourcesBefore[i].id != 0x0404) {
                EXPECT_EQ(resourcesAfter[i], resourcesBefore[i]);
            }
        }
    }

    // Property by property: the mirror follows where the photo has it, the rest reads the same.
    QMap<QString, QString> xmpExpected = xmpBefore;
    if (xmpBefore.contains(QLatin1String(c.mirror)))
        xmpExpected[QLatin1String(c.mirror)] = c.mirrorValue;
    EXPECT_EQ(xmpProperties(path), xmpExpected);
}

const QString kTitleValue = QStringLiteral("lang=\"x-default\" Nuevo");

INSTANTIATE_TEST_SUITE_P(
    RealFiles, CameraFileIptc,
    ::testing::Values(
        CameraCase{"NikonWithoutIptc", "Nikon.jpg", meta::iptc::ObjectName, QStringLiteral("Título"), "Xmp.dc.title", {}},
        CameraCase{"CanonWithoutIptc", "Canon.jpg", meta::iptc::Keywords, QStringLiteral("boda, señora, Ñandú"),
                   "Xmp.dc.subject", {}},
        CameraCase{"OlympusMakerNoteOffsets", "Olympus2.jpg", meta::iptc::ObjectName, QStringLiteral("Nuevo"),
                   "Xmp.dc.title", {}},
        CameraCase{"PhotoshopIptcWithAStaleDigest", "IPTC.jpg", meta::iptc::ObjectName, QStringLiteral("Nuevo"),
                   "Xmp.dc.title", kTitleValue},
        CameraCase{"PhotoMechanicIptcAndXmp", "PhotoMechanic.jpg", meta::iptc::ObjectName, QStringLiteral("Nuevo"),
                   "Xmp.dc.title", kTitleValue},
        CameraCase{"PhotoMechanicKeywords", "PhotoMechanic.jpg", meta::iptc::Keywords, QStringLiteral("uno, dos"),
                   "Xmp.dc.subject", QStringLiteral("uno, dos")},
        CameraCase{"MpfPreviewsAndUtf16Xmp", "ExifTool.jpg", meta::iptc::ObjectName, QStringLiteral("Nuevo"),
                   "Xmp.dc.title", kTitleValue}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

class PhotoshopBlock : public ::testing::Test {
protected:
    // IPTC.jpg (or `source`) with its Photoshop block changed by `change` (its stream in, the new
    // stream out), put back as the segments `cut` gives.
    QString variant(const std::function<QByteArray(const QByteArray&)>& change,
                    const std::function<std::vector<QByteArray>(const QByteArray&)>& cut, const char* source = "IPTC.jpg")
    {
        const Jpeg jpeg = split(readBytes(cameraFile(QLatin1String(source))));
        QByteArray file("\xFF\xD8", 2);
        for (const Segment& s : jpeg.segments) {
            if (!s.isPhotoshop()) {
                file += s.bytes;
                continue;
            }
            for (const QByteArray& piece : cut(change(photoshopStream(jpeg))))
                file += segmentBytes(0xED, kPhotoshop + piece);
        }
        file += jpeg.rest;
        const QString path = dir.filePath(QStringLiteral("variant%1.jpg").arg(++count));
        EXPECT_TRUE(writeBytes(path, file));
        return path;
    }
    static std::vector<QByteArray> whole(const QByteArray& stream) { return {stream}; }

    QTemporaryDir dir;
    int count = 0;
};

// The digest that matched the block is made to match the new one; one that
// no longer matched is left so (a program before us changed the block
// without its XMP, and Photoshop must still be told).
TEST_F(PhotoshopBlock, ACurrentDigestFollowsTheBlock)
{
    const QString path = variant(
        [](const QByteArray& stream) {
            const std::vector<Resource> resources = resourcesIn(stream);
            QByteArray current = stream;
            current.replace(resource(resources, 0x0425)->dataStart, 16, md5(resource(resources, 0x0404)->data));
            return current;
        },
        whole);
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Nuevo")}).ok());
    const std::vector<Resource> after = photoshopResources(split(readBytes(path)));
    ASSERT_TRUE(resource(after, 0x0425).has_value());
    EXPECT_EQ(resource(after, 0x0425)->data, md5(resource(after, 0x0404)->data));
}

struct DigestCase {
    const char* name;
    bool digestCurrent;
    int dataset;
    QStringList values;
    const char* mirror;
    std::optional<QString> mirrorValue; // as Exiv2 gives it afterwards; nothing: absent
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class DigestAndMirrors : public PhotoshopBlock, public ::testing::WithParamInterface<DigestCase> {};

// The file with the Dublin Core properties (dc:subject, dc:title,
// dc:creator ...) taken out of its XMP packet.
void withoutDublinCore(const QString& path)
{
    const Jpeg jpeg = split(readBytes(path));
    QByteArray file("\xFF\xD8", 2);
    for (const Segment& s : jpeg.segments) {
        if (!s.isMainXmp()) {
            file += s.bytes;
            continue;
        }
        QByteArray packet = s.payload();
        const qsizetype dc = packet.indexOf("xmlns:dc=");
        ASSERT_GT(dc, 0);
        const qsizetype from = packet.lastIndexOf("<rdf:Description", dc);
        const QByteArray close("</rdf:Description>");
        const qsizetype to = packet.indexOf(close, dc) + close.size();
        file += segmentBytes(0xE1, packet.remove(from, to - from));
    }
    ASSERT_TRUE(writeBytes(path, file + jpeg.rest));
}

// Photo Mechanic's XMP, its dc:subject, dc:title and dc:creator taken out,
// beside an IPTC block whose digest is current: readers then take the XMP
// alone, so a field typed gets its mirror there too, and XMP and IPTC say
// the same. Where the digest no longer matched (readers compare both), only
// the mirrors the photo has follow.
TEST_P(DigestAndMirrors, ACurrentDigestBringsTheMissingMirrorAlong)
{
    const DigestCase& c = GetParam();
    const QString path = variant(
        [&](const QByteArray& stream) {
            const QByteArray iptc = resource(resourcesIn(stream), 0x0404)->data;
            const QByteArray digest = c.digestCurrent ? md5(iptc) : md5(iptc + "changed since");
            return stream + QByteArray("8BIM\x04\x25\0\0\0\0\0\x10", 12) + digest;
        },
        whole, "PhotoMechanic.jpg");
    withoutDublinCore(path);
    QMap<QString, QString> expected = xmpProperties(path);
    ASSERT_TRUE(expected.contains(QStringLiteral("Xmp.photoshop.City")));
    ASSERT_FALSE(expected.contains(QLatin1String(c.mirror)) && c.mirror != QLatin1String("Xmp.photoshop.City"));
    if (c.mirrorValue)
        expected[QLatin1String(c.mirror)] = *c.mirrorValue;
    else
        expected.remove(QLatin1String(c.mirror));

    const meta::WriteResult written = meta::writeIptc(path, c.dataset, c.values);

    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(meta::readIptcDataset(path, c.dataset), c.values);
    EXPECT_EQ(xmpProperties(path), expected);
    const std::vector<Resource> after = photoshopResources(split(readBytes(path)));
    EXPECT_EQ(resource(after, 0x0425)->data == md5(resource(after, 0x0404)->data), c.digestCurrent);
}

INSTANTIATE_TEST_SUITE_P(
    PhotoMechanic, DigestAndMirrors,
    ::testing::Values(
        DigestCase{"KeywordsGetASubject", true, meta::iptc::Keywords, {QStringLiteral("boda, señora")}, "Xmp.dc.subject",
                   QStringLiteral("boda, señora")},
        DigestCase{"TitleGetsATitle", true, meta::iptc::ObjectName, {QStringLiteral("Nuevo")}, "Xmp.dc.title",
                   kTitleValue},
        DigestCase{"CreatorsGetACreator", true, meta::iptc::ByLine, {QStringLiteral("Ana"), QStringLiteral("Luis")},
                   "Xmp.dc.creator", QStringLiteral("Ana, Luis")},
        DigestCase{"CityFollowsAsAlways", true, meta::iptc::City, {QStringLiteral("Lugo")}, "Xmp.photoshop.City",
                   QStringLiteral("Lugo")},
        DigestCase{"AnEraseAddsNothing", true, meta::iptc::Caption, {}, "Xmp.dc.description", std::nullopt},
        DigestCase{"StaleDigestAddsNoSubject", false, meta::iptc::Keywords, {QStringLiteral("boda")}, "Xmp.dc.subject",
                   std::nullopt},
        DigestCase{"StaleDigestStillMovesTheCity", false, meta::iptc::City, {QStringLiteral("Lugo")},
                   "Xmp.photoshop.City", QStringLiteral("Lugo")}),
    [](const ::testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

// A Photoshop block without IPTC gets it after its last resource; the
// others keep their bytes and their order.
TEST_F(PhotoshopBlock, ABlockWithoutIptcGetsItAtItsEnd)
{
    const QString path = variant(
        [](const QByteArray& stream) {
            QByteArray without = stream;
            const std::optional<Resource> iptc = resource(resourcesIn(stream), 0x0404);
            return without.remove(without.indexOf(iptc->bytes), iptc->bytes.size());
        },
        whole);
    const std::vector<Resource> before = photoshopResources(split(readBytes(path)));
    ASSERT_FALSE(resource(before, 0x0404).has_value());

    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Nuevo")}).ok());

    EXPECT_EQ(meta::readIptc(path), (meta::IptcValues{{meta::iptc::ObjectName, {QStringLiteral("Nuevo")}}}));
    std::vector<Resource> after = photoshopResources(split(readBytes(path)));
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back().id, 0x0404);
    after.pop_back();
    EXPECT_EQ(after, before);
}

// Photoshop splits a large block over several APP13 segments, cutting
// through a resource where a segment is full: the block is read and written
// whole across them.
TEST_F(PhotoshopBlock, AnIptcResourceAcrossTwoSegments)
{
    const Jpeg original = split(readBytes(cameraFile(QStringLiteral("IPTC.jpg"))));
    const qsizetype cut = photoshopStream(original).indexOf("Test IPTC picture") + 4; // inside the title
    const QString path = variant([](const QByteArray& s) { return s; },
                                 [&](const QByteArray& stream) { return std::vector<QByteArray>{stream.left(cut), stream.mid(cut)}; });
    const Datasets datasets = metadata_test::iptcDatasets(path);
    ASSERT_EQ(datasets, metadata_test::iptcDatasets(cameraFile(QStringLiteral("IPTC.jpg")))); // Exiv2 joins them too

    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Nuevo")}).ok());

    EXPECT_EQ(metadata_test::iptcDatasets(path), replaced(datasets, QStringLiteral("Iptc.Application2.ObjectName"), {"Nuevo"}));
    const Jpeg after = split(readBytes(path));
    std::vector<Resource> expected = photoshopResources(original);
    std::vector<Resource> got = photoshopResources(after);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].id != 0x0404) {
            EXPECT_EQ(got[i], expected[i]);
        }
    }
    EXPECT_EQ(untouchable(after), untouchable(original));
    EXPECT_EQ(after.rest, original.rest);
}

// A block outgrowing one segment goes on in the next one, as Photoshop's own
// do, and is read whole again, also when a later write changes it once more.
TEST_F(PhotoshopBlock, ABlockLargerThanASegmentGoesOnInTheNext)
{
    const QString path = dir.filePath(QStringLiteral("nikon.jpg"));
    ASSERT_TRUE(metadata_test::copyCameraFile(QStringLiteral("Nikon.jpg"), path));
    const QByteArray original = readBytes(path);
    const QStringList exif = exifTags(path);
    const QStringList keywords{QString(30000, QLatin1Char('a')), QString(30000, QLatin1Char('b')), QString(30000, QLatin1Char('c'))};

    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Keywords, keywords).ok());
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Nuevo")}).ok());

    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Keywords), keywords);
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ObjectName), QStringList{QStringLiteral("Nuevo")});
    const Jpeg after = split(readBytes(path));
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < after.segments.size(); ++i)
        if (after.segments[i].isPhotoshop())
            blocks.push_back(i);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1], blocks[0] + 1); // one after the other, as readers join them
    const std::vector<Resource> resources = photoshopResources(after);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(untouchable(after), untouchable(split(original)));
    EXPECT_EQ(exifTags(path), exif);
}

} // namespace
