#pragma once
// The file a shot is downloaded into. The bytes go to one of our hidden
// temporary files (platform/temp_files.h) in the target's folder, held while
// it is written, so that the main program's sweep leaves it alone; only a download
// that delivered the item's full size is flushed and renamed to the target,
// or, when a file has that name, to the first free numbered name beside it
// ("... IMG_0001 (2).JPG"): no file is ever replaced. Otherwise, and whenever the
// stream is dropped before that, the temporary file is removed: a
// half-written shot never shows under its name.
#include "platform/temp_files.h"
#include "qxcam/camera/CameraSdk.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace cam {

class FileStream {
public:
    // Opens the temporary file beside path; kErrStreamFailure (and errno in
    // *osError) when the folder is missing or not writable.
    static Error create(const QString& path, std::unique_ptr<FileStream>* stream, int* osError = nullptr);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The target; once committed, the name the shot went to.
    QString path() const { return path_; }
    QString temporaryPath() const { return QFile::decodeName(temp_.path()); }
    int fileDescriptor() const { return temp_.fd(); }
    bool committed() const { return committed_; }
    // errno of the last failure (0 when none).
    int osError() const { return osError_; }

    bool write(const char* data, std::int64_t size);
    // Bytes in the temporary file now (also those a library wrote through the descriptor).
    std::int64_t size() const;
    // Flushes and names the file (the target, or a free numbered name) when
    // exactly expectedSize bytes are there; else removes the temporary file.
    // kOk or kErrStreamFailure.
    Error commit(std::uint64_t expectedSize);
    // Removes the temporary file (nothing once committed).
    void discard();

private:
    FileStream() = default;

    QString path_;
    plat::TempFile temp_;
    bool committed_ = false;
    int osError_ = 0;
};

} // namespace cam
