#pragma once
// What a metadata write reports. Writes never show anything to the user: the
// caller picks its own message from the status and may log `message`.
#include <QString>

namespace meta {

enum class WriteStatus {
    Ok,
    RefusedReadOnly,   // the file has no write permission bits (checked even for root) or may not be written
    Missing,           // the file (or the source of a copy) does not exist
    Damaged,           // its metadata cannot be parsed; nothing was written
    UnsupportedFormat, // not a picture the engine writes this metadata into
    BadValue,          // the value asked for cannot be stored (NaN coordinate, orientation 9, ...)
    WriteFailed,       // the new file could not be written; the old one is untouched
    RefusedLink,       // a symbolic link to a file in another folder: nothing is written through it
    TooLarge,          // the metadata would outgrow the block that holds it (a JPEG segment holds 64 KB); nothing was written
    ChangedMeanwhile,  // another program saved the file while it was being rewritten: its version is left as it is
};

struct [[nodiscard]] WriteResult {
    WriteStatus status = WriteStatus::Ok;
    QString message; // why it failed, for the debug log; empty on success

    bool ok() const { return status == WriteStatus::Ok; }
};

// A short English name of the status for logs ("ok", "read-only", ...).
QString statusName(WriteStatus status);

} // namespace meta
