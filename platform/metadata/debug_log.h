#pragma once
// Where the engine's diagnostics go: Exiv2's warnings and errors (odd maker
// notes, damaged blocks) and the reasons behind failed reads. Nothing reaches
// stderr; without a sink they are dropped.
#include <QString>

#include <functional>

namespace meta {

// The sink is called on whatever thread ran the engine call (pool threads
// included), one line per call, so it must be thread-safe. Pass an empty
// function to drop diagnostics again.
void setDebugLog(std::function<void(const QString& line)> sink);

} // namespace meta
