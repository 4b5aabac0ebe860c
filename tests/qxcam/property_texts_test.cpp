// The camera's setting codes and their texts, and the clock texts.
#include "qxcam/PropertyTables.h"
#include "qxcam/ShotNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct TableCase {
    const char* name;
    std::span<const tablas::CodeText> (*table)();
    std::size_t rows;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class Tables : public ::testing::TestWithParam<TableCase> {};

TEST_P(Tables, HaveTheirRowsAndEachCodeOnce)
{
    const auto table = GetParam().table();
    EXPECT_EQ(table.size(), GetParam().rows);
    std::set<std::uint32_t> codes;
    for (const auto& row : table)
        EXPECT_TRUE(codes.insert(row.code).second) << "code 0x" << std::hex << row.code << " twice";
}

INSTANTIATE_TEST_SUITE_P(All, Tables,
                         ::testing::Values(TableCase{"ExposureCompensation", tablas::exposureCompensation, 18},
                                           TableCase{"WhiteBalance", tablas::whiteBalance, 18},
                                           TableCase{"Iso", tablas::iso, 37},
                                           TableCase{"Aperture", tablas::aperture, 55},
                                           TableCase{"ShutterSpeed", tablas::shutterSpeed, 75}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    std::span<const tablas::CodeText> (*table)();
    std::uint32_t code;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << "0x" << std::hex << c.code << " \"" << c.text << '"'; }

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, CodeGivesItsText)
{
    EXPECT_EQ(tablas::textOf(GetParam().table(), GetParam().code), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Texts,
    ::testing::Values(TextCase{tablas::exposureCompensation, 0xFC, "-1/2"},
                      TextCase{tablas::exposureCompensation, 0x0D, "+1 2/3"},
                      TextCase{tablas::exposureCompensation, 0xFFFFFFFF, "No settings"},
                      TextCase{tablas::exposureCompensation, 0x18, ""}, // +3: beyond the table
                      TextCase{tablas::whiteBalance, 9, "Color temperature"},
                      TextCase{tablas::whiteBalance, 7, ""},
                      TextCase{tablas::iso, 0x29, ""},
                      TextCase{tablas::iso, 0xFFFFFFFF, "unknown"},
                      TextCase{tablas::iso, 0x00, "Auto"},
                      TextCase{tablas::iso, 0xA8, "409600"},
                      TextCase{tablas::aperture, 0x00, "00"},
                      TextCase{tablas::aperture, 0x2D, "5.0"},
                      TextCase{tablas::aperture, 0x0D, "1.2"},
                      TextCase{tablas::shutterSpeed, 0x0C, "Bulb"},
                      TextCase{tablas::shutterSpeed, 0x2B, "3 h2"},
                      TextCase{tablas::shutterSpeed, 0xA0, "8000"},
                      TextCase{tablas::shutterSpeed, 0x01, ""}));

TEST(Battery, MainsPowerAndPercentages)
{
    EXPECT_EQ(tablas::batteryText(0xFFFFFFFF), QStringLiteral("A/C Power"));
    EXPECT_EQ(tablas::batteryText(75), QStringLiteral("75"));
    EXPECT_EQ(tablas::batteryText(0), QStringLiteral("0"));
}

TEST(ClockText, ThreeModesWithoutLeadingZerosAndNothingForOthers)
{
    const cam::CameraTime clock{2018, 1, 2, 14, 5, 3, 999};
    EXPECT_EQ(nombres::clockText(clock, QStringLiteral("FileTime-FileDate-FileName")), QStringLiteral("14.5.3 2-1-2018"));
    EXPECT_EQ(nombres::clockText(clock, QStringLiteral("FileDate-FileTime-FileName")), QStringLiteral("2-1-2018 14.5.3"));
    EXPECT_EQ(nombres::clockText(clock, QStringLiteral("FileDateTime_Camara")), QStringLiteral("2/1/2018 14:5:3"));
    EXPECT_EQ(nombres::clockText(clock, QStringLiteral("Camara")), QString());
    EXPECT_EQ(nombres::clockText(clock, QStringLiteral("filetime-filedate-filename")), QString());
    EXPECT_TRUE(nombres::isNamingMode(QStringLiteral("FileDate-FileTime-FileName")));
    EXPECT_FALSE(nombres::isNamingMode(QStringLiteral("FileDateTime_Camara")));
}

TEST(ShotPath, BaseNameAndFolder)
{
    EXPECT_EQ(nombres::shotPath(QStringLiteral("/fotos/"), QStringLiteral("14.5.3 2-1-2018"), QStringLiteral("IMG_0001.JPG")),
              QStringLiteral("/fotos/14.5.3 2-1-2018-IMG_0001.JPG"));
    EXPECT_EQ(nombres::shotPath(QStringLiteral("/fotos"), QString(), QStringLiteral("IMG_0001.JPG")),
              QStringLiteral("/fotos/-IMG_0001.JPG"));
    EXPECT_EQ(nombres::cameraBaseName(QByteArray("IMG_0001.JPG\0../../x", 20)), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(nombres::cameraBaseName(QByteArray()), QStringLiteral("captura"));
}

} // namespace
