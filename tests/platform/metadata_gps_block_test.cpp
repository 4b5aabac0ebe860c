// The GPS data of an EXIF block written as bytes, on blocks a hostile file
// may carry: thousands of GPS entries pointing at one large value. The old
// GPS data goes (its bytes zeroed), whatever else the block uses stays.
#include "platform/metadata/internal/gps_block.h"
#include "platform/tiff_block.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

using meta::internal::BlockEdit;
using plat::TiffBlock;

constexpr int kEntries = 900;          // in the GPS IFD, and as many in the Exif IFD
constexpr qsizetype kValueLength = 30000;

void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

void putEntry(QByteArray& b, qsizetype at, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    put16(b, at, tag);
    put16(b, at + 2, type);
    put32(b, at + 4, count);
    put32(b, at + 8, value);
}

// A little-endian EXIF block of 1800 entries over one value, as a hostile
// file may carry: IFD0 holds an ImageDescription and the links to an Exif
// IFD and a GPS IFD of kEntries entries each. Every GPS entry points at the
// same kValueLength-byte value; every Exif entry at the same 8 bytes inside
// it, and the description's text lies inside it too.
struct HostileBlock {
    QByteArray bytes;
    qsizetype ifd0 = 8;
    qsizetype exif = 0;
    qsizetype gps = 0;
    qsizetype value = 0;
    qsizetype description = 0;
    qsizetype exifValue = 0;
    QByteArray text = QByteArray("Kept description", 17); // with its NUL
    QByteArray exifText = QByteArray("exifdata", 8);

    HostileBlock()
    {
        exif = ifd0 + 2 + 3 * 12 + 4;
        gps = exif + 2 + kEntries * 12 + 4;
        value = gps + 2 + kEntries * 12 + 4;
        description = value + 1000;
        exifValue = value + 2000;
        bytes = QByteArray("II*\0\x08\0\0\0", 8);
        bytes.resize(value + kValueLength);
        put16(bytes, ifd0, 3);
        putEntry(bytes, ifd0 + 2, 0x010E, 2, quint32(text.size()), quint32(description));
        putEntry(bytes, ifd0 + 14, 0x8769, 4, 1, quint32(exif));
        putEntry(bytes, ifd0 + 26, 0x8825, 4, 1, quint32(gps));
        put32(bytes, ifd0 + 38, 0);
        put16(bytes, exif, kEntries);
        put16(bytes, gps, kEntries);
        for (int i = 0; i < kEntries; ++i) {
            putEntry(bytes, exif + 2 + qsizetype(i) * 12, quint16(0xC000 + i), 7, quint32(exifText.size()), quint32(exifValue));
            putEntry(bytes, gps + 2 + qsizetype(i) * 12, quint16(i), 7, quint32(kValueLength), quint32(value));
        }
        put32(bytes, exif + 2 + kEntries * 12, 0);
        put32(bytes, gps + 2 + kEntries * 12, 0);
        bytes.replace(value, kValueLength, QByteArray(kValueLength, 'v'));
        bytes.replace(description, text.size(), text);
        bytes.replace(exifValue, exifText.size(), exifText);
    }
};

bool allZero(const QByteArray& b, qsizetype from, qsizetype to)
{
    for (qsizetype at = from; at < to; ++at)
        if (b[at] != '\0')
            return false;
    return true;
}

TEST(GpsBlock, AHostileGpsDirectoryIsRemovedAndWhatIsKeptStays)
{
    HostileBlock block;
    QByteArray bytes = block.bytes;
    {
        QByteArray copy = bytes;
        ASSERT_TRUE(TiffBlock(copy, 0, copy.size()).walkExif().whole) << "the block must be one the writers take";
    }

    ASSERT_EQ(meta::internal::removeGps(bytes), BlockEdit::Changed);

    ASSERT_EQ(bytes.size(), block.bytes.size());
    EXPECT_EQ(bytes.left(8), block.bytes.left(8));
    // IFD0 keeps its description and Exif entries, the freed entry zeroed.
    TiffBlock tiff(bytes, 0, bytes.size());
    const TiffBlock::ExifLayout layout = tiff.walkExif();
    ASSERT_TRUE(layout.whole);
    ASSERT_EQ(layout.ifd0.entries.size(), 2u);
    EXPECT_EQ(layout.ifd0.entries[0].first, 0x010E);
    EXPECT_EQ(layout.ifd0.entries[1].first, 0x8769);
    EXPECT_FALSE(layout.gps.found());
    EXPECT_TRUE(allZero(bytes, block.ifd0 + 2 + 2 * 12 + 4, block.exif));
    // The Exif IFD keeps its bytes; the GPS directory and its value are
    // zeros, but for what the description and the Exif entries use inside it.
    EXPECT_EQ(bytes.mid(block.exif, block.gps - block.exif), block.bytes.mid(block.exif, block.gps - block.exif));
    EXPECT_TRUE(allZero(bytes, block.gps, block.description));
    EXPECT_EQ(bytes.mid(block.description, block.text.size()), block.text);
    EXPECT_TRUE(allZero(bytes, block.description + block.text.size(), block.exifValue));
    EXPECT_EQ(bytes.mid(block.exifValue, block.exifText.size()), block.exifText);
    EXPECT_TRUE(allZero(bytes, block.exifValue + block.exifText.size(), bytes.size()));
}

TEST(GpsBlock, AHostileGpsDirectoryIsReplacedByTheNewPosition)
{
    HostileBlock block;
    QByteArray bytes = block.bytes;
    const meta::Dms latitude = meta::toDms(40.4168), longitude = meta::toDms(-3.7038);

    ASSERT_EQ(meta::internal::putGps(bytes, latitude, longitude), BlockEdit::Changed);

    TiffBlock tiff(bytes, 0, bytes.size());
    const TiffBlock::ExifLayout layout = tiff.walkExif();
    ASSERT_TRUE(layout.whole);
    ASSERT_TRUE(layout.gps.found());
    ASSERT_EQ(layout.gps.entries.size(), 5u) << "version, references and coordinates only";
    EXPECT_EQ(bytes.mid(block.description, block.text.size()), block.text);
    EXPECT_EQ(bytes.mid(block.exifValue, block.exifText.size()), block.exifText);
    EXPECT_EQ(layout.exif.entries.size(), std::size_t(kEntries));
    // Every byte is the header, IFD0, the description or the new GPS data
    // (its directory and values); the old directory and value are zeros.
    std::vector<bool> used(std::size_t(bytes.size()), false);
    for (const TiffBlock::Use& use : layout.uses)
        for (qsizetype at = use.span.offset; at < use.span.offset + use.span.size; ++at)
            used[std::size_t(at)] = true;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (!used[std::size_t(at)]) {
            ASSERT_EQ(bytes[at], '\0') << "byte " << at << " of the old GPS data survived";
        }
    }
}

} // namespace
