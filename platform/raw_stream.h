#pragma once
// LibRaw reading a camera file through a descriptor we opened ourselves.
// LibRaw's own open_file() opens the name with fopen(), which waits for ever
// on a named pipe; this stream opens it as regular_file.h does and then reads
// only what LibRaw asks for (a preview is a small part of a RAW file).
#include "platform/regular_file.h"

#include <QString>

#include <libraw/libraw_datastream.h>

#include <memory>

namespace plat {

// LibRaw's stream over a file we opened (whether its sensor data is all
// there is told by raw_sensor_data.h, not by a read reaching the end).
using RawStream = LibRaw_abstract_datastream;

// A stream over the regular file at `path`, for LibRaw::open_datastream (the
// caller keeps it alive as long as the LibRaw object uses it). Null when the
// name is refused, with the reason in *failure and the file's size in *size.
std::unique_ptr<RawStream> openRawStream(const QString& path, FileReadFailure* failure = nullptr,
                                         qint64* size = nullptr);

} // namespace plat
