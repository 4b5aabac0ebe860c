#include "qxcam/PropertyTables.h"

namespace tablas {
namespace {

constexpr CodeText kExposureCompensation[] = {
    {0x10, "+2"},     {0x0D, "+1 2/3"}, {0x0C, "+1 1/2"}, {0x0B, "+1 1/3"}, {0x08, "+1"},   {0x05, "+2/3"},
    {0x04, "+1/2"},   {0x03, "+1/3"},   {0x00, "0"},      {0xFD, "-1/3"},   {0xFC, "-1/2"}, {0xFB, "-2/3"},
    {0xF8, "-1"},     {0xF5, "-1 1/3"}, {0xF4, "-1 1/2"}, {0xF3, "-1 2/3"}, {0xF0, "-2"},   {0xFFFFFFFF, "No settings"},
};

constexpr CodeText kWhiteBalance[] = {
    {0, "Auto"},         {1, "DayLight"},
    {2, "Cloudy"},       {3, "Tungsten"},
    {4, "Fluorescent"},  {5, "Flash"},
    {6, "Manual"},       {8, "Shade"},
    {9, "Color temperature"}, {10, "Custom WB PC1"},
    {11, "Custom WB PC2"}, {12, "Custom WB PC3"},
    {15, "Manual 2"},    {16, "Manual 3"},
    {18, "Manual 4"},    {19, "Manual 5"},
    {20, "Custom WB PC4"}, {21, "Custom WB PC5"},
};

constexpr CodeText kIso[] = {
    {0x00, "Auto"},  {0x28, "6"},     {0x30, "12"},     {0x38, "25"},     {0x40, "50"},     {0x48, "100"},
    {0x4B, "125"},   {0x4D, "160"},   {0x50, "200"},    {0x53, "250"},    {0x55, "320"},    {0x58, "400"},
    {0x5B, "500"},   {0x5D, "640"},   {0x60, "800"},    {0x63, "1000"},   {0x65, "1250"},   {0x68, "1600"},
    {0x6B, "2000"},  {0x6D, "2500"},  {0x70, "3200"},   {0x73, "4000"},   {0x75, "5000"},   {0x78, "6400"},
    {0x7B, "8000"},  {0x7D, "10000"}, {0x80, "12800"},  {0x83, "16000"},  {0x85, "20000"},  {0x88, "25600"},
    {0x8B, "32000"}, {0x8D, "40000"}, {0x90, "51200"},  {0x98, "102400"}, {0xA0, "204800"}, {0xA8, "409600"},
    {0xFFFFFFFF, "unknown"},
};

constexpr CodeText kAperture[] = {
    {0x00, "00"},  {0x08, "1"},   {0x0B, "1.1"}, {0x0C, "1.2"}, {0x0D, "1.2"}, {0x10, "1.4"}, {0x13, "1.6"},
    {0x14, "1.8"}, {0x15, "1.8"}, {0x18, "2"},   {0x1B, "2.2"}, {0x1C, "2.5"}, {0x1D, "2.5"}, {0x20, "2.8"},
    {0x23, "3.2"}, {0x24, "3.5"}, {0x25, "3.5"}, {0x28, "4"},   {0x2B, "4.5"}, {0x2C, "4.5"}, {0x2D, "5.0"},
    {0x30, "5.6"}, {0x33, "6.3"}, {0x34, "6.7"}, {0x35, "7.1"}, {0x38, "8"},   {0x3B, "9"},   {0x3C, "9.5"},
    {0x3D, "10"},  {0x40, "11"},  {0x43, "13"},  {0x44, "13"},  {0x45, "14"},  {0x48, "16"},  {0x4B, "18"},
    {0x4C, "19"},  {0x4D, "20"},  {0x50, "22"},  {0x53, "25"},  {0x54, "27"},  {0x55, "29"},  {0x58, "32"},
    {0x5B, "36"},  {0x5C, "38"},  {0x5D, "40"},  {0x60, "45"},  {0x63, "51"},  {0x64, "54"},  {0x65, "57"},
    {0x68, "64"},  {0x6B, "72"},  {0x6C, "76"},  {0x6D, "80"},  {0x70, "91"},  {0xFFFFFFFF, "unknown"},
};

constexpr CodeText kShutterSpeed[] = {
    {0x0C, "Bulb"}, {0x10, "30 h"}, {0x13, "25 h"}, {0x14, "20 h"}, {0x15, "20 h"}, {0x18, "15 h"},
    {0x1B, "13 h"}, {0x1C, "10 h"}, {0x1D, "10 h"}, {0x20, "8 h"},  {0x23, "6 h"},  {0x24, "6 h"},
    {0x25, "5 h"},  {0x28, "4 h"},  {0x2B, "3 h2"}, {0x2C, "3 h"},  {0x2D, "2 h5"}, {0x30, "2 h"},
    {0x33, "1 h6"}, {0x34, "1 h5"}, {0x35, "1 h3"}, {0x38, "1 h"},  {0x3B, "0 h8"}, {0x3C, "0 h7"},
    {0x3D, "0 h6"}, {0x40, "0 h5"}, {0x43, "0 h4"}, {0x44, "0 h3"}, {0x45, "0 h3"}, {0x48, "4"},
    {0x4B, "5"},    {0x4C, "6"},    {0x4D, "6"},    {0x50, "8"},    {0x53, "10"},   {0x54, "10"},
    {0x55, "13"},   {0x58, "15"},   {0x5B, "20"},   {0x5C, "20"},   {0x5D, "25"},   {0x60, "30"},
    {0x63, "40"},   {0x64, "45"},   {0x65, "50"},   {0x68, "60"},   {0x6B, "80"},   {0x6C, "90"},
    {0x6D, "100"},  {0x70, "125"},  {0x73, "160"},  {0x74, "180"},  {0x75, "200"},  {0x78, "250"},
    {0x7B, "320"},  {0x7C, "350"},  {0x7D, "400"},  {0x80, "500"},  {0x83, "640"},  {0x84, "750"},
    {0x85, "800"},  {0x88, "1000"}, {0x8B, "1250"}, {0x8C, "1500"}, {0x8D, "1600"}, {0x90, "2000"},
    {0x93, "2500"}, {0x94, "3000"}, {0x95, "3200"}, {0x98, "4000"}, {0x9B, "5000"}, {0x9C, "6000"},
    {0x9D, "6400"}, {0xA0, "8000"}, {0xFFFFFFFF, "unknown"},
};

} // namespace

std::span<const CodeText> exposureCompensation() { return kExposureCompensation; }
std::span<const CodeText> whiteBalance() { return kWhiteBalance; }
std::span<const CodeText> iso() { return kIso; }
std::span<const CodeText> aperture() { return kAperture; }
std::span<const CodeText> shutterSpeed() { return kShutterSpeed; }

QString textOf(std::span<const CodeText> table, std::uint32_t code)
{
    for (const CodeText& row : table)
        if (row.code == code)
            return QString::fromLatin1(row.text);
    return {};
}

QString batteryText(std::uint32_t value)
{
    return value == 0xFFFFFFFFu ? QStringLiteral("A/C Power") : QString::number(value);
}

} // namespace tablas
