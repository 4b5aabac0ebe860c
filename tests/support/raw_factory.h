#pragma once
// Camera RAW files made on the spot: a minimal DNG whose sensor data LibRaw
// reads, with the camera's JPEG preview embedded as cameras do.
#include <QByteArray>
#include <QImage>

namespace testing_support {

// What the DNG holds where its sensor data should be.
enum class RawSensor {
    Black,   // 256x256 samples of zero: LibRaw develops a black picture
    Missing, // the file ends where the sensor data should start
    // Four 128x128 tiles of lossless JPEG (as most cameras' DNGs store it),
    // every sample mid-grey: LibRaw develops a grey picture.
    LosslessTiles,
    // The same grey tiles, coded with a Huffman table whose longest code has
    // 16 bits (LibRaw's bit reader then looks two bytes ahead), the last tile
    // without its end-of-image marker and the file ending with its data, as
    // its tile lengths say: a whole file that LibRaw reads a little past.
    LosslessTilesEndingTheFile,
};

// How the file starts.
enum class RawHeader {
    Tiff,    // "II*\0": Qt's TIFF reader also reads it (the preview, as the first picture)
    Olympus, // "IIRO", as Olympus ORF files start: LibRaw reads it, Qt does not
};

// A DNG with `preview` as its embedded JPEG preview (IFD0, the EXIF
// orientation given) and a 256x256 sensor (larger than the preview, so that
// LibRaw takes it as the picture).
QByteArray dngWithPreview(const QImage& preview, int orientation, RawSensor sensor = RawSensor::Black,
                          RawHeader header = RawHeader::Tiff);

} // namespace testing_support
