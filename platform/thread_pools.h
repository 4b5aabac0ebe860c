#pragma once
// The program's worker threads: one pool for decoding pictures (thumbnails,
// previews, exports) and one small pool for quick probes of files (badges,
// metadata). Sharing them keeps the machine from being oversubscribed when
// several windows decode at once; one core is left for the interface.
#include <QThreadPool>

namespace plat {

// Every core but one (at least one thread).
QThreadPool& decodePool();
// Two threads: probes are short reads, mostly waiting on the disk.
QThreadPool& probePool();
// Sixteen threads for batches of small file rewrites (GPS positions into
// many photos): each ends in flushes to disk, so they wait on the disk far
// more than they work, and the disk serves many waiting flushes at once.
QThreadPool& writePool();

} // namespace plat
