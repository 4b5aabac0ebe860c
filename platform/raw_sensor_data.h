#pragma once
// Whether a camera RAW's sensor data is all in the file. LibRaw takes data
// missing at a cut-off end for black, mostly without an error; reaching the
// end of the file tells nothing either, as some of its decoders read a little
// past data that ends the file (fixed blocks of 16 KB for Panasonic, a byte or
// two of look-ahead in the Huffman bit readers of lossless JPEG, Nikon,
// Pentax, Olympus). So the data is judged by where it should end.
#include <QtGlobal>

#include <optional>

class LibRaw;
class LibRaw_abstract_datastream;

namespace plat {

// Where the sensor data that starts at `dataOffset` (LibRaw's offset for it)
// ends, by the file's own TIFF directories: the end of the last strip or tile
// of the directory whose strips or tiles start there. Nothing when the file
// is no TIFF (of any of the cameras' magic numbers), or no directory lists
// that data with a length for every part. Reads through `stream` (any position).
std::optional<qint64> sensorDataEnd(LibRaw_abstract_datastream& stream, qint64 dataOffset);

// After `raw` unpacked the sensor data it read through `stream`: true when
// LibRaw met errors in it, or the data should end past the end of the file.
bool sensorDataCutShort(LibRaw& raw, LibRaw_abstract_datastream& stream);

} // namespace plat
