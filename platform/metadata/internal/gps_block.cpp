/*
 * Edits the GPS part of a JPEG's EXIF block in its raw bytes through plat::TiffBlock, so that
 * nothing else moves. putGps walks the block and sorts each use of its bytes into GPS data, what
 * the new layout frees and what is kept. It then builds the new IFDs for the free tail, zeros old
 * bytes and places the new ones. removeGps only drops IFD0's link and zeros the GPS bytes.
 * newExifBlock lays out a fresh block with IFD0, the Exif IFD and the GPS IFD back to back.
 * gpsEntries gives both writers the same five GPS entries.
 */
#include "platform/metadata/internal/gps_block.h"

#include "platform/tiff_block.h"

#include <vector>

namespace meta::internal {
namespace {

using plat::TiffBlock;

// TIFF field type codes as IFD entries carry them.
constexpr quint16 kTypeByte = 1;
constexpr quint16 kTypeAscii = 2;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;
constexpr quint16 kTypeRational = 5;
constexpr quint16 kTypeUndefined = 7;

// IFD0's GPSInfo tag; its LONG value is the offset of the GPS IFD.
constexpr quint16 kTagGpsIfd = 0x8825;

std::vector<TiffBlock::Span> spansOf(const std::vector<TiffBlock::Use>& uses)
{
    std::vector<TiffBlock::Span> spans;
    for (const TiffBlock::Use& use : uses)
        spans.push_back(use.span);
    return spans;
}

// A RATIONAL takes eight bytes: the numerator, then the denominator, each encoded by bytes32 for
// this block.
QByteArray rational(const TiffBlock& tiff, quint32 numerator, quint32 denominator)
{
    return tiff.bytes32(numerator) + tiff.bytes32(denominator);
}

// What the GPS IFD holds: the version, then each coordinate's reference
// (ASCII, the letter and its NUL, as EXIF defines it and cameras write it)
// and its degrees, minutes and seconds.
std::vector<TiffBlock::NewEntry> gpsEntries(const TiffBlock& tiff, const Dms& latitude, const Dms& longitude)
{
    // Three rationals: degrees and minutes over 1, seconds over kGpsSecondsDenominator. For
    // example, 40.4168 gives 40/1, 25/1 and 4800/10000 (0.48 seconds).
    const auto dms = [&](const Dms& d) {
        return rational(tiff, d.degrees, 1) + rational(tiff, d.minutes, 1)
               + rational(tiff, d.secondsNumerator, kGpsSecondsDenominator);
    };
    const auto reference = [](char letter) { return QByteArray(1, letter) + '\0'; };
    // Entries go in ascending tag order, from 0 to 4. The version BYTE[4] is 2, 2, 0, 0, and each
    // reference is two ASCII bytes, such as "S\0" for a negative latitude.
    return {
        {0x0000, kTypeByte, 4, QByteArray("\x02\x02\x00\x00", 4)},
        {0x0001, kTypeAscii, 2, reference(latitude.negative ? 'S' : 'N')},
        {0x0002, kTypeRational, 3, dms(latitude)},
        {0x0003, kTypeAscii, 2, reference(longitude.negative ? 'W' : 'E')},
        {0x0004, kTypeRational, 3, dms(longitude)},
    };
}

} // namespace

BlockEdit putGps(QByteArray& bytes, const Dms& latitude, const Dms& longitude)
{
    // The TiffBlock spans the whole array, which starts at the TIFF header.
    TiffBlock tiff(bytes, 0, bytes.size());
    const TiffBlock::ExifLayout layout = tiff.walkExif();
    // Nothing is written before this check, so a Damaged block keeps every byte.
    if (!tiff.valid() || !layout.whole)
        return BlockEdit::Damaged;
    const std::optional<TiffBlock::Entry> link = layout.ifd0.find(kTagGpsIfd);
    // Without a GPSInfo entry IFD0 would have to grow where it lies, over the
    // values after it: a copy of it with the entry takes its place instead.
    const bool copyIfd0 = !link;

    // GPS uses are both collected for zeroing and freed. IFD0's use with tag 0 is freed only when
    // a copy replaces IFD0. Everything else is kept and must stay untouched.
    std::vector<TiffBlock::Use> gps, kept, freed;
    for (const TiffBlock::Use& use : layout.uses) {
        if (use.directory == TiffBlock::Directory::Gps) {
            gps.push_back(use);
            freed.push_back(use);
        } else if (copyIfd0 && use.directory == TiffBlock::Directory::Ifd0 && use.tag == 0) {
            freed.push_back(use);
        } else {
            kept.push_back(use);
        }
    }
    const std::vector<TiffBlock::Span> keptSpans = spansOf(kept);
    // tail is the offset where new data starts, after every kept span; the freed spans are passed
    // so that those ending the block can be written over.
    const qsizetype tail = tiff.freeTail(keptSpans, spansOf(freed));

    // Everything new is made before anything is zeroed: the copy of IFD0
    // takes its entries from where they lie.
    QByteArray ifd0Copy;
    qsizetype gpsAt = tail;
    if (copyIfd0) {
        // The GPS IFD follows the copy of IFD0, which takes IFD0's size plus one 12-byte entry,
        // the GPSInfo entry that the copy adds.
        gpsAt = tail + qsizetype(layout.ifd0.size()) + 12;
        ifd0Copy = tiff.ifdCopyBytes(layout.ifd0, TiffBlock::NewEntry{kTagGpsIfd, kTypeLong, 1, tiff.bytes32(quint32(gpsAt))});
    }
    // The GPS IFD is built for offset gpsAt with no next IFD, so any offsets it holds to its own
    // values are right once it is placed there.
    const QByteArray gpsIfd = tiff.ifdBytes(gpsEntries(tiff, latitude, longitude), gpsAt, 0);

    // The old GPS bytes, and everything from tail to the end, are zeroed wherever no kept span
    // lies, before the new bytes land.
    tiff.zeroOutside(spansOf(gps), keptSpans);
    tiff.zeroOutside({{tail, tiff.length() - tail}}, keptSpans);
    if (copyIfd0) {
        tiff.place(tail, ifd0Copy);
        tiff.place(gpsAt, gpsIfd);
        // Offset 4 of the TIFF header holds IFD0's offset; pointing it at the copy leaves the old
        // IFD0 unreferenced.
        tiff.put32(4, quint32(tail));
    } else {
        tiff.place(gpsAt, gpsIfd);
        // link->value is the offset of the entry's 4-byte value field. The type field lies 6 bytes
        // before it (tag 2, type 2, count 4, value 4), so the entry is made a LONG before its
        // value gets the new offset.
        tiff.put16(link->value - 6, kTypeLong);
        tiff.put32(link->value, quint32(gpsAt));
    }
    return BlockEdit::Changed;
}

BlockEdit removeGps(QByteArray& bytes)
{
    TiffBlock tiff(bytes, 0, bytes.size());
    const TiffBlock::ExifLayout layout = tiff.walkExif();
    if (!tiff.valid() || !layout.ifd0.found())
        return BlockEdit::Damaged;
    // A block without a GPS link returns Unchanged before the wholeness check, so a partly
    // unreadable block without GPS data counts as done.
    if (!layout.ifd0.find(kTagGpsIfd))
        return BlockEdit::Unchanged;
    if (!layout.whole)
        return BlockEdit::Damaged;
    std::vector<TiffBlock::Use> gps, kept;
    for (const TiffBlock::Use& use : layout.uses)
        (use.directory == TiffBlock::Directory::Gps ? gps : kept).push_back(use);
    // Only the entry leaves IFD0, and it is removed where it lies; GPS bytes shared with a kept
    // span stay.
    tiff.removeEntryInPlace(layout.ifd0, kTagGpsIfd);
    tiff.zeroOutside(spansOf(gps), spansOf(kept));
    return BlockEdit::Changed;
}

QByteArray newExifBlock(QSize frame, const Density& density, const Dms& latitude, const Dms& longitude)
{
    // Motorola order, the JPEG format's own (some readers take it for the
    // SPIFF or GoPro data elsewhere in the file too).
    QByteArray bytes("MM\0*\0\0\0\x08", 8);
    TiffBlock tiff(bytes, 0, bytes.size());
    // IFD0 sits at offset 8, right after the header. Its Exif and GPS links are parameters because
    // their offsets are known only after sizing.
    const auto ifd0 = [&](quint32 exifAt, quint32 gpsAt) {
        return tiff.ifdBytes({{0x011A, kTypeRational, 1, rational(tiff, density.x, 1)},
                              {0x011B, kTypeRational, 1, rational(tiff, density.y, 1)},
                              {0x0128, kTypeShort, 1, tiff.bytes16(density.unit)},
                              {0x0213, kTypeShort, 1, tiff.bytes16(1)}, // YCbCrPositioning: centred
                              {0x8769, kTypeLong, 1, tiff.bytes32(exifAt)},
                              {kTagGpsIfd, kTypeLong, 1, tiff.bytes32(gpsAt)}},
                             8, 0);
    };
    const auto exif = [&](qsizetype at) {
        return tiff.ifdBytes({{0x9000, kTypeUndefined, 4, QByteArray("0230")},            // ExifVersion
                              {0x9101, kTypeUndefined, 4, QByteArray("\x01\x02\x03\x00", 4)}, // ComponentsConfiguration: Y Cb Cr
                              {0xA000, kTypeUndefined, 4, QByteArray("0100")},            // FlashpixVersion
                              {0xA001, kTypeShort, 1, tiff.bytes16(1)},                   // ColorSpace: sRGB
                              {0xA002, kTypeLong, 1, tiff.bytes32(quint32(frame.width()))},
                              {0xA003, kTypeLong, 1, tiff.bytes32(quint32(frame.height()))}},
                             at, 0);
    };
    // Each IFD is first built with placeholder offsets just to learn its size, which 4-byte offset
    // values do not change. The real builds then place IFD0, the Exif IFD and the GPS IFD back to
    // back.
    const qsizetype exifAt = 8 + ifd0(0, 0).size();
    const qsizetype gpsAt = exifAt + exif(exifAt).size();
    tiff.place(8, ifd0(quint32(exifAt), quint32(gpsAt)));
    tiff.place(exifAt, exif(exifAt));
    // The GPS IFD goes last, at gpsAt, so its own size is never needed.
    tiff.place(gpsAt, tiff.ifdBytes(gpsEntries(tiff, latitude, longitude), gpsAt, 0));
    return bytes;
}

} // namespace meta::internal
