/*
 * Builds a LibRaw datastream on a file opened by openRegularFile. The descriptor is wrapped in a
 * FILE, and each stream call maps to the matching stdio call. The size is fixed at the value seen
 * when the file was opened. The stream owns the FILE and closes it in its destructor.
 */
#include "platform/raw_stream.h"

#include <cstdio>
#include <unistd.h>

namespace plat {

namespace {

// The stdio calls LibRaw's own file stream makes, on a FILE we opened.
class RegularRawStream : public LibRaw_abstract_datastream {
public:
    RegularRawStream(FILE* file, qint64 size) : file_(file), size_(size) {}
    ~RegularRawStream() override { std::fclose(file_); }

    int valid() override { return file_ != nullptr; }
    int read(void* ptr, size_t size, size_t count) override
    {
        return int(std::fread(ptr, size, count, file_));
    }
    int seek(INT64 offset, int whence) override { return ::fseeko(file_, off_t(offset), whence); }
    INT64 tell() override { return INT64(::ftello(file_)); }
    // Returns the size fstat gave at open, so a file that grows meanwhile is not seen as longer.
    INT64 size() override { return size_; }
    int get_char() override
    {
        return getc_unlocked(file_);
    }
    char* gets(char* str, int size) override
    {
        return std::fgets(str, size, file_);
    }
    int scanf_one(const char* format, void* value) override { return std::fscanf(file_, format, value); }
    int eof() override { return std::feof(file_); }
    void* make_jas_stream() override { return nullptr; } // JPEG 2000 RAWs (rare) are not developed

private:
    FILE* file_;
    qint64 size_;
};

} // namespace

std::unique_ptr<RawStream> openRawStream(const QString& path, FileReadFailure* failure, qint64* size)
{
    qint64 bytes = 0;
    const int fd = openRegularFile(path, failure, &bytes);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    // When fdopen fails, the FILE never took the descriptor, so it is closed here.
    if (!file) {
        ::close(fd);
        if (failure)
            *failure = FileReadFailure::Unreadable;
        return nullptr;
    }
    if (size)
        *size = bytes;
    return std::make_unique<RegularRawStream>(file, bytes);
}

} // namespace plat
