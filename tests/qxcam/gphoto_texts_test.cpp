// libgphoto2's setting texts and the window's codes, both ways, and its
// results as the layer's codes. No camera is needed.
#include "qxcam/PropertyTables.h"
#include "qxcam/camera/GphotoDriver.h"
#include "qxcam/camera/GphotoTexts.h"

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>

#include <gtest/gtest.h>

namespace {

using namespace cam;
namespace gt = cam::gphoto_texts;

struct Reading {
    std::uint32_t property;
    const char* gphoto;
    std::uint32_t code;
};

void PrintTo(const Reading& r, std::ostream* os) { *os << "0x" << std::hex << r.property << " \"" << r.gphoto << '"'; }

class CameraTexts : public ::testing::TestWithParam<Reading> {};

TEST_P(CameraTexts, ReadAsTheTableCode)
{
    const auto code = gt::codeFromText(GetParam().property, QString::fromUtf8(GetParam().gphoto));
    ASSERT_TRUE(code.has_value()) << GetParam().gphoto;
    EXPECT_EQ(*code, GetParam().code) << GetParam().gphoto << " -> 0x" << std::hex << *code;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CameraTexts,
    ::testing::Values(
        // ISO
        Reading{kPropIso, "Auto", 0x00}, Reading{kPropIso, "100", 0x48}, Reading{kPropIso, "6400", 0x78},
        Reading{kPropIso, "102400", 0x98}, Reading{kPropIso, "300", gt::kUnknownCode},
        // aperture, with and without "f/"
        Reading{kPropAv, "f/5.6", 0x30}, Reading{kPropAv, "5.6", 0x30}, Reading{kPropAv, "f/1.2", 0x0C},
        Reading{kPropAv, "5", 0x2D}, Reading{kPropAv, "f/22", 0x50}, Reading{kPropAv, "6.7", 0x34},
        Reading{kPropAv, "f/100", gt::kUnknownCode},
        // shutter speed: fractions, seconds, bulb
        Reading{kPropTv, "1/125", 0x70}, Reading{kPropTv, "1/8000", 0xA0}, Reading{kPropTv, "1/180", 0x74},
        Reading{kPropTv, "1/200", 0x75}, Reading{kPropTv, "30", 0x10}, Reading{kPropTv, "0.5", 0x40},
        Reading{kPropTv, "1/2", 0x40}, Reading{kPropTv, "1/3", 0x44}, Reading{kPropTv, "0.3", 0x44},
        Reading{kPropTv, "3.2", 0x2B}, Reading{kPropTv, "2.5", 0x2D}, Reading{kPropTv, "1/4", 0x48},
        Reading{kPropTv, "bulb", 0x0C}, Reading{kPropTv, "Bulb", 0x0C}, Reading{kPropTv, "30s", 0x10},
        Reading{kPropTv, "1/16000", gt::kUnknownCode},
        // exposure compensation: Canon's thirds, Nikon's rounded thirds, halves
        Reading{kPropExposureCompensation, "0", 0x00}, Reading{kPropExposureCompensation, "0.333", 0x03},
        Reading{kPropExposureCompensation, "0.3", 0x03}, Reading{kPropExposureCompensation, "+0.7", 0x05},
        Reading{kPropExposureCompensation, "-1.666", 0xF3}, Reading{kPropExposureCompensation, "-0.5", 0xFC},
        Reading{kPropExposureCompensation, "1.5", 0x0C}, Reading{kPropExposureCompensation, "-2", 0xF0},
        Reading{kPropExposureCompensation, "3", 0x18},
        // white balance
        Reading{kPropWhiteBalance, "Auto", 0}, Reading{kPropWhiteBalance, "Automatic", 0},
        Reading{kPropWhiteBalance, "Daylight", 1}, Reading{kPropWhiteBalance, "Shade", 8},
        Reading{kPropWhiteBalance, "Shadow", 8}, Reading{kPropWhiteBalance, "Color Temperature", 9},
        Reading{kPropWhiteBalance, "Preset", 6}, Reading{kPropWhiteBalance, "Underwater", gt::kUnknownCode},
        // plain numbers
        Reading{kPropColorTemperature, "5200", 5200}, Reading{kPropColorTemperature, "6500K", 6500},
        Reading{kPropBatteryLevel, "75%", 75}, Reading{kPropBatteryLevel, "100", 100},
        Reading{kPropBatteryLevel, "AC", 0xFFFFFFFF},
        // where shots go
        Reading{kPropSaveTo, "Internal RAM", kSaveToHost}, Reading{kPropSaveTo, "Memory card", kSaveToCamera}));

TEST(CameraTexts, WhatMeansNothingGivesNothing)
{
    EXPECT_FALSE(gt::codeFromText(kPropIso, QStringLiteral("Hi 1")).has_value());
    EXPECT_FALSE(gt::codeFromText(kPropTv, QStringLiteral("")).has_value());
    EXPECT_FALSE(gt::codeFromText(kPropBatteryLevel, QStringLiteral("140%")).has_value());
    EXPECT_FALSE(gt::codeFromText(kPropDateTime, QStringLiteral("anything")).has_value());
}

struct TableRoundTrip {
    const char* name;
    std::uint32_t property;
    std::span<const tablas::CodeText> (*table)();
};

void PrintTo(const TableRoundTrip& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public ::testing::TestWithParam<TableRoundTrip> {};

// Every code of the table becomes a libgphoto2 text and back the same code
// (codes sharing a text with an earlier one come back as that one).
TEST_P(RoundTrip, EveryTableCodeComesBack)
{
    const auto table = GetParam().table();
    int checked = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const tablas::CodeText& row = table[i];
        const QString text = gt::textFromCode(GetParam().property, row.code);
        if (row.code == 0xFFFFFFFF || (GetParam().property == kPropAv && row.code == 0x00)) {
            EXPECT_TRUE(text.isEmpty()) << row.text;
            continue;
        }
        ASSERT_FALSE(text.isEmpty()) << "no text for 0x" << std::hex << row.code;
        std::uint32_t first = row.code;
        for (std::size_t j = 0; j < i; ++j)
            if (QLatin1String(table[j].text) == QLatin1String(row.text)) {
                first = table[j].code;
                break;
            }
        const auto back = gt::codeFromText(GetParam().property, text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(*back, first) << row.text << " -> " << text.toStdString();
        // and the text reads again as the same text
        EXPECT_EQ(gt::textFromCode(GetParam().property, *back), text);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Tables, RoundTrip,
                         ::testing::Values(TableRoundTrip{"Iso", kPropIso, tablas::iso},
                                           TableRoundTrip{"Aperture", kPropAv, tablas::aperture},
                                           TableRoundTrip{"ShutterSpeed", kPropTv, tablas::shutterSpeed},
                                           TableRoundTrip{"ExposureCompensation", kPropExposureCompensation,
                                                          tablas::exposureCompensation}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoundTrip, CanonicalSpellingsStayAsTheyAre)
{
    const std::pair<std::uint32_t, const char*> texts[] = {
        {kPropTv, "1/125"}, {kPropTv, "0.5"},      {kPropTv, "30"},     {kPropTv, "bulb"},  {kPropTv, "3.2"},
        {kPropAv, "f/5.6"}, {kPropAv, "f/22"},     {kPropIso, "Auto"},  {kPropIso, "3200"},
        {kPropExposureCompensation, "-1.667"},      {kPropExposureCompensation, "0.5"}, {kPropExposureCompensation, "2"},
        {kPropWhiteBalance, "Daylight"},            {kPropWhiteBalance, "Shade"},
        {kPropColorTemperature, "5200"},            {kPropBatteryLevel, "75%"},         {kPropBatteryLevel, "AC"},
        {kPropSaveTo, "Internal RAM"},              {kPropSaveTo, "Memory card"},
    };
    for (const auto& [property, text] : texts) {
        const auto code = gt::codeFromText(property, QString::fromUtf8(text));
        ASSERT_TRUE(code.has_value()) << text;
        EXPECT_EQ(gt::textFromCode(property, *code), QString::fromUtf8(text));
    }
    // Both "camera" and "camera and computer" are the card for libgphoto2: the computer gets every shot anyway.
    EXPECT_EQ(gt::textFromCode(kPropSaveTo, kSaveToBoth), QStringLiteral("Memory card"));
}

TEST(RoundTrip, EveryPropertyOfTheWindowHasAConfigurationName)
{
    for (std::uint32_t property : {kPropIso, kPropAv, kPropTv, kPropWhiteBalance, kPropColorTemperature,
                                   kPropExposureCompensation, kPropBatteryLevel, kPropDateTime, kPropSaveTo})
        EXPECT_FALSE(gt::configNames(property).isEmpty()) << std::hex << property;
    EXPECT_TRUE(gt::configNames(0x999).isEmpty());
}

TEST(GphotoResults, BecomeTheLayerCodes)
{
    const std::pair<int, Error> results[] = {
        {GP_OK, kOk},
        {GP_ERROR_CAMERA_BUSY, kErrBusy},
        {GP_ERROR_IO_USB_CLAIM, kErrBusy}, // another program holds the camera
        {GP_ERROR_IO_USB_FIND, kErrDeviceNotFound},
        {GP_ERROR_MODEL_NOT_FOUND, kErrDeviceNotFound},
        {GP_ERROR_IO, kErrDisconnected},
        {GP_ERROR_IO_READ, kErrDisconnected},
        {GP_ERROR_NOT_SUPPORTED, kErrNotSupported},
        {GP_ERROR_NO_SPACE, kErrStreamFailure},
        {GP_ERROR_CANCEL, kErrStreamFailure},
        {GP_ERROR_FILE_NOT_FOUND, kErrBadHandle},
        {GP_ERROR, kErrInternal},
    };
    for (const auto& [gphoto, code] : results)
        EXPECT_EQ(GphotoDriver::fromGphoto(gphoto), code) << gphoto;
}

TEST(GphotoDriver, WithoutACameraListsNothingAndRefusesCalls)
{
    // Runs the real library: on a machine without a camera nothing is listed.
    GphotoDriver driver;
    EXPECT_EQ(driver.readProperty(QStringLiteral("usb:001,002\tNone"), kPropIso, nullptr), kErrDisconnected);
    EXPECT_EQ(driver.itemInfo(1, nullptr), kErrBadHandle);
    QList<DriverEvent> events;
    driver.poll(&events);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
