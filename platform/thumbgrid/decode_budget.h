#pragma once
// The memory thumbnail and preview decodes may take, program-wide. Decodes
// run on several threads at once; each says how much it is about to
// allocate (its pixel buffer before scaling, or the file it reads whole) and
// waits until that fits within the budget beside the others. A folder of
// huge photos (or of files whose headers only claim to be huge) therefore
// never needs more than the budget at once, however many threads decode.
//
// A decode asks once, for all it will hold at the same time (the file it
// read and the pixels it fills), before it takes any of it: a decode that
// waited while holding a share could wait for ever on another that waits
// for it. Where only the file tells how many pixels it holds, the decode
// asks for the most it may fill and gives back the rest once it knows.
//
// Limits, stated once:
//  - kMaxDecodeBytes: one decode's pixel buffer; 256 MB (64 megapixels at 4
//    bytes a pixel), as Qt's own image readers allow by default. A file that
//    needs more shows the placeholder.
//  - kMaxScaledJpegPixels: a JPEG decodes at the DCT scale that just covers
//    the box (1/8 at the least); at that scale it may fill 16 megapixels, or
//    four times the box if that is more. No camera's photo comes near it (a
//    400-megapixel JPEG at 1/8 is 6 megapixels); a header that claims
//    65000x65000 does, and shows the placeholder.
//  - kMaxClaimedPixels: a picture whose header claims more than about a
//    gigapixel (64 times kMaxScaledJpegPixels) is not decoded by any route,
//    not even one that reads row by row: it would take too long for a
//    thumbnail, and its claim is most likely false.
//  - kBudgetBytes: all decodes together, 512 MB. One decode larger than what
//    is left waits; one larger than the whole budget waits until it is alone.
//  - kLongestThumbnailRead: the largest file a thumbnail reads whole (a JPEG
//    or PSD, a RAW's preview), 256 MB: half the budget, so that the file and
//    the pixels of its decode fit together. A larger one shows the
//    placeholder (a PSD its embedded thumbnail, read alone).
#include <QSize>
#include <QtGlobal>

namespace plat::thumbs {

inline constexpr qint64 kMaxDecodeBytes = 256LL * 1024 * 1024;
inline constexpr qint64 kMaxScaledJpegPixels = 16LL * 1000 * 1000;
inline constexpr qint64 kMaxClaimedPixels = 64 * kMaxScaledJpegPixels;
inline constexpr qint64 kBudgetBytes = 512LL * 1024 * 1024;
inline constexpr qint64 kLongestThumbnailRead = kBudgetBytes / 2;

// Pixels a DCT-scaled JPEG decode may fill for this box.
qint64 maxScaledJpegPixels(QSize box);

// Bytes of a w x h buffer of `bytesPerPixel`; saturates instead of overflowing.
qint64 bufferBytes(qint64 width, qint64 height, int bytesPerPixel);

// A share of the budget, held until destroyed, on the thread that took it.
class DecodeHold {
public:
    // Waits until `bytes` fit (see above); 0 holds nothing. A thread that
    // already holds a share is never made to wait (it would wait on itself,
    // or on a decode that waits for it): its request is granted at once.
    explicit DecodeHold(qint64 bytes);
    ~DecodeHold();
    // Gives back what is held above `bytes` (never waits, never grows).
    void shrinkTo(qint64 bytes);
    qint64 bytes() const { return bytes_; }
    DecodeHold(const DecodeHold&) = delete;
    DecodeHold& operator=(const DecodeHold&) = delete;

private:
    qint64 bytes_;
};

// The most that was held at once since the last reset (what the budget let
// the decodes have together), and the largest single request.
qint64 peakHeldBytes();
qint64 largestRequestBytes();
void resetDecodeStatistics();

} // namespace plat::thumbs
