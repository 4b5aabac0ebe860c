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

} // namespace
