#pragma once
// The editor's on-screen adjustments: contrast and an offset per colour
// channel, applied to the pixels being painted only (the photo itself and
// its file are never changed by them).
#include <QImage>

#include <array>

namespace editor {

struct Adjustments {
    int contrast = 0;                  // -50 (flat grey) .. 0 (as it is) .. 50 (twice as steep)
    std::array<int, 3> offset{0, 0, 0}; // red, green, blue: -255 .. 255 added to each channel

    bool isNeutral() const { return contrast == 0 && offset == std::array<int, 3>{0, 0, 0}; }
};

// Applies the adjustments to `pixels` (RGB32 or ARGB32) in place.
void applyAdjustments(QImage& pixels, const Adjustments& adjustments);

// The value a channel level becomes.
int adjustedLevel(int level, int contrast, int offset);

// A photo in grey, kept as RGB32 (the editor's black and white).
QImage toGrey(const QImage& photo);

} // namespace editor
