// A TIFF block inside other data: reading it never copies the data it lives
// in (a JPEG of many megabytes, shared with the caller's copy), and a write
// changes only the array it was given.
#include "platform/tiff_block.h"

#include <gtest/gtest.h>

namespace {

// Some bytes before a big-endian TIFF header whose IFD holds one LONG entry.
QByteArray dataWithBlock()
{
    QByteArray d("....MM\0*\0\0\0\x08\0\x01\x01\x12\0\x04\0\0\0\x01\0\0\0\x06\0\0\0\0", 30);
    return d + QByteArray(1000, 'x');
}

TEST(TiffBlock, ReadingSharesTheDataAndWritingTouchesOnlyItsOwn)
{
    const QByteArray original = dataWithBlock();
    QByteArray data = original; // shared, as a caller's copy of a file is
    plat::TiffBlock tiff(data, 4, 26);
    ASSERT_TRUE(tiff.valid());

    plat::TiffBlock::Entries entries;
    quint32 next = 1;
    ASSERT_TRUE(tiff.readIfd(*tiff.u32(4), &entries, &next));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 0x0112);
    EXPECT_EQ(tiff.number(entries[0].second), 6u);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(data.constData(), original.constData()) << "reading made a copy of the whole data";

    tiff.putNumber(entries[0].second, 1);
    EXPECT_EQ(tiff.number(entries[0].second), 1u);
    EXPECT_EQ(original, dataWithBlock()) << "the write reached the caller's copy";
}

// Zeroing what a removed directory used: every byte of the spans, but for
// those a kept span covers, never the header, never past the block. Spans
// may overlap one another in any order (a hostile block points many entries
// at one value).
TEST(TiffBlock, ZeroOutsideZerosTheSpansButWhatIsKept)
{
    using Span = plat::TiffBlock::Span;
    struct Case {
        const char* name;
        std::vector<Span> spans;
        std::vector<Span> kept;
        QByteArray expected; // the 32-byte block after: '.' zeroed, 'x' kept
    };
    const Case cases[] = {
        {"one span, nothing kept", {{10, 4}}, {}, "xxxxxxxxxx....xxxxxxxxxxxxxxxxxx"},
        {"the header is never zeroed", {{0, 12}}, {}, "xxxxxxxx....xxxxxxxxxxxxxxxxxxxx"},
        {"clipped at the block's end", {{28, 100}}, {}, "xxxxxxxxxxxxxxxxxxxxxxxxxxxx...."},
        {"overlapping and out of order", {{20, 6}, {12, 4}, {14, 8}}, {}, "xxxxxxxxxxxx..............xxxxxx"},
        {"a kept span inside", {{10, 12}}, {{14, 3}}, "xxxxxxxxxx....xxx.....xxxxxxxxxx"},
        {"a kept span across two spans", {{10, 4}, {16, 6}}, {{12, 6}}, "xxxxxxxxxx..xxxxxx....xxxxxxxxxx"},
        {"kept spans overlapping, at both ends", {{10, 12}}, {{8, 4}, {9, 4}, {20, 10}}, "xxxxxxxxxxxxx.......xxxxxxxxxxxx"},
        {"many spans over one value", std::vector<Span>(1000, Span{16, 8}), {{18, 2}}, "xxxxxxxxxxxxxxxx..xx....xxxxxxxx"},
        {"empty and negative spans", {{10, 0}, {12, -5}}, {}, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A block of 32 bytes after 4 bytes of something else, then 4 more.
        QByteArray data = QByteArray("....") + QByteArray("II*\0", 4) + QByteArray(28, 'x') + QByteArray("....");
        plat::TiffBlock tiff(data, 4, 32);
        ASSERT_TRUE(tiff.valid());
        tiff.zeroOutside(c.spans, c.kept);
        QByteArray after = data.mid(4 + 4, 28);
        after.replace('\0', '.');
        EXPECT_EQ(data.left(8), QByteArray("....II*\0", 8));
        EXPECT_EQ(data.right(4), QByteArray("...."));
        EXPECT_EQ(after, c.expected.mid(4));
    }
}

} // namespace
