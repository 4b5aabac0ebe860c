#pragma once
// Memory a batch's photos may hold at once: each photo asks for what its file
// and its decoding and encoding will need before it reads anything, and waits
// until that fits beside the photos already at work (platform/memory_gate.h).
// A batch of 24-megapixel photos never waits; one of 150-megapixel photos, or
// of files near the size limit, works on two or three at a time instead of
// running the machine out of memory.
#include "platform/memory_gate.h"

namespace watermark {

using MemoryGate = plat::MemoryGate;

} // namespace watermark
