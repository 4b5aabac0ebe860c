#pragma once
// The program's worker threads: one pool for decoding pictures (thumbnails,
// previews, exports, watermarks) and one small pool for quick probes of files
// (badges, metadata). Sharing them keeps the machine from being
// oversubscribed when several windows decode at once.
#include <QThreadPool>

namespace plat {

// How much the decode pool's threads yield to the interface thread (a Linux
// nice value, per thread). At 5 the scheduler gives a core's time about 3:1
// to the interface when both want it, so decoding may use every core and the
// window still answers at once; against other programs decoding still gets
// a quarter of a busy core, never nothing (as an idle class would).
inline constexpr int kDecodeNice = 5;

// One thread per core, each at kDecodeNice. Its threads are made with the
// pool and kept for good (a thread made later would take the priority of
// whichever thread started it): never waitForDone() on it, which ends them.
QThreadPool& decodePool();
// Two threads: probes are short reads, mostly waiting on the disk.
QThreadPool& probePool();
// Sixteen threads for batches of small file rewrites (GPS positions into
// many photos): each ends in flushes to disk, so they wait on the disk far
// more than they work, and the disk serves many waiting flushes at once.
QThreadPool& writePool();

} // namespace plat
