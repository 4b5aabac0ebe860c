#pragma once
// Exiv2's XMP toolkit keeps process-wide tables; it must be set up once, with a
// lock, before any thread reads or writes metadata. Call this before every use
// of Exiv2, from any thread: only the first call does the work.
namespace plat {

void ensureExiv2ThreadSafe();

} // namespace plat
