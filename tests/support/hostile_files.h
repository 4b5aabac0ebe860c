#pragma once
// Files under a photo's name that no reader may crash or freeze on: a huge
// sparse file, a link to a named pipe, an empty file, a photo cut short, one
// whose picture data is garbage, and one whose frame claims 40000x40000.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace testing_support {

enum class OddFile {
    HugeSparse,  // 30 GB, all holes
    PipeLink,    // a link to a named pipe (no writer ever comes)
    Empty,       // made by another program that has not written it yet
    Truncated,   // a good photo cut short (a JPEG halfway through its picture data)
    CorruptScan, // a good JPEG whose picture data after its head is garbage
    HugeFrame,   // a good JPEG whose frame header claims 40000x40000
};

struct OddFileCase {
    OddFile kind;
    const char* what;
};

// Every kind above, in that order.
const QList<OddFileCase>& oddFileCases();

// Makes `kind` at `path` from `good` (a small JPEG, for the kinds that damage
// one; a DNG or TIFF works for Truncated too). The pipe of PipeLink lies
// beside it as ".pipe-" and the name. Fails the running test on error.
[[nodiscard]] bool makeOddFile(const QString& path, OddFile kind, const QByteArray& good);

// A JPEG's bytes with its frame header claiming width x height.
QByteArray jpegClaimingSize(const QByteArray& jpeg, quint16 width, quint16 height);

// Runs `read` on a thread of its own and reports whether it returned. A read
// still blocked after a long while (on a pipe under `folder`) is let go by
// opening that folder's pipes for writing, and false is returned; the test
// then fails instead of hanging.
[[nodiscard]] bool returnsWithoutBlocking(const std::function<void()>& read, const QString& folder);

} // namespace testing_support
