#pragma once
// The file a shot is downloaded into. The bytes go to a hidden temporary file
// in the target's folder, whose name no photo mask matches; only a download
// that delivered the item's full size is flushed and renamed to the target,
// or, when a file has that name, to the first free numbered name beside it
// ("... IMG_0001 (2).JPG"): no file is ever replaced. Otherwise, and whenever the
// stream is dropped before that, the temporary file is removed: a
// half-written shot never shows under its name.
#include "qxcam/camera/CameraSdk.h"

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
    QString temporaryPath() const { return temp_; }
    int fileDescriptor() const { return fd_; }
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

    // Temporary names start with this; nobody else writes such names.
    static QString temporaryPrefix();

private:
    FileStream() = default;

    QString path_;
    QString temp_;
    int fd_ = -1;
    bool committed_ = false;
    int osError_ = 0;
};

} // namespace cam
