#pragma once
// A JPEG re-encoded at another size: libjpeg-turbo decodes straight to the
// smallest DCT scale that still covers twice the new size, Lanczos-3 takes it
// the rest of the way, and libjpeg-turbo encodes the result. The pixels stay as
// stored (no turn by the orientation tag). No metadata is written: the caller
// carries the source's over (meta::copyMetadata).
#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>

namespace plat::imaging {

// The largest width or height a JPEG may declare.
inline constexpr int kLargestJpegSide = 65500;
// Larger outputs are refused: beyond this an export would not fit in memory
// (300 megapixels take 1.2 GB before encoding).
inline constexpr qint64 kLargestOutputPixels = 300'000'000;

// `size` scaled so that its longer side becomes `longestSide` (enlarging too),
// aspect kept, each side at least 1. Empty for an empty size or a side below 1.
QSize fittedToSide(QSize size, int longestSide);

struct JpegResizeResult {
    enum class Status {
        Ok,
        Unreadable, // not a JPEG we can decode
        TooLarge,   // the new size is beyond what a JPEG (or memory) holds
        Cancelled,
        Failed,     // decoding or encoding failed on the way
    };
    Status status = Status::Failed;
    QByteArray jpeg; // the new file, without metadata
    QSize size;      // its pixel size
    QString error;   // for the log
    // The decoder warned (a file cut short, corrupt data in a scan): the new
    // picture shows grey or smeared parts where the source is damaged.
    bool damaged = false;
    bool ok() const { return status == Status::Ok; }
};

// Chroma is kept whole at quality 90 and above (as careful encoders do), and
// halved both ways below. Grey pictures stay grey.
JpegResizeResult resizeJpeg(const QByteArray& source, int longestSide, int quality,
                            const std::atomic<bool>* cancel = nullptr);

} // namespace plat::imaging
