#pragma once
// The camera's setting codes and the texts the control window shows for them.
// A code that is not in its table has no text.
#include <QString>

#include <cstdint>
#include <span>

namespace tablas {

struct CodeText {
    std::uint32_t code;
    const char* text;
};

std::span<const CodeText> exposureCompensation();
std::span<const CodeText> whiteBalance();
std::span<const CodeText> iso();
std::span<const CodeText> aperture();
std::span<const CodeText> shutterSpeed();

// The text of code in table; empty when the table has no such code.
QString textOf(std::span<const CodeText> table, std::uint32_t code);

// The battery value: "A/C Power" for 0xFFFFFFFF, else the percentage as a number.
QString batteryText(std::uint32_t value);

} // namespace tablas
