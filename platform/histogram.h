#pragma once
// Counts of a picture's levels per channel: red, green, blue, grey and hue.
#include <QImage>

#include <array>

namespace plat {

struct Histogram {
    // Counts per level 0..255 of each channel.
    std::array<quint32, 256> red{};
    std::array<quint32, 256> green{};
    std::array<quint32, 256> blue{};
    // Luma of ITU-R BT.601 (0.299 R + 0.587 G + 0.114 B), rounded to the nearest level.
    std::array<quint32, 256> grey{};
    // HSV hue of every pixel that has one (grey pixels have none), 0..359
    // degrees mapped onto 256 levels: level = hue * 256 / 360.
    std::array<quint32, 256> hue{};
    quint64 pixels = 0;
};

// Alpha is ignored: a pixel counts with its stored colour.
Histogram computeHistogram(const QImage& image);

// BT.601 luma of one colour, 0..255.
int greyLevel(int r, int g, int b);
// HSV hue of one colour in degrees 0..359; -1 when it has none (r == g == b).
int hueDegrees(int r, int g, int b);

} // namespace plat
