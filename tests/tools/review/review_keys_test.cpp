// Keys of the review window: the numeric keypad labels and steps; the same
// digits on the main keyboard, keypad 9 and keypad * do nothing.
#include "services/SettingsStore.h"
#include "tests/support/installed_config.h"
#include "tests/support/qt_printers.h"
#include "tools/review/ReviewStepper.h"

#include <gtest/gtest.h>

namespace {

using review::KeyCommand;
using Kind = review::KeyCommand::Kind;

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyCommand expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ReviewKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReviewKeys, DoWhatTheUserOrderSays)
{
    const KeyCase& c = GetParam();
    const KeyCommand got = review::keyCommand(c.key, c.modifiers);
    EXPECT_EQ(int(got.kind), int(c.expected.kind));
    EXPECT_EQ(got.code, c.expected.code);
}

const Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
const Qt::KeyboardModifiers kMain = Qt::NoModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, ReviewKeys,
    ::testing::Values(
        KeyCase{"Keypad1", Qt::Key_1, kPad, {Kind::Label, QStringLiteral("NEGRO")}},
        KeyCase{"Keypad2", Qt::Key_2, kPad, {Kind::Label, QStringLiteral("COLOR4")}},
        KeyCase{"Keypad3", Qt::Key_3, kPad, {Kind::Label, QStringLiteral("COLOR3")}},
        KeyCase{"Keypad4", Qt::Key_4, kPad, {Kind::Label, QStringLiteral("COLOR2")}},
        KeyCase{"Keypad5", Qt::Key_5, kPad, {Kind::Label, QStringLiteral("COLOR1")}},
        KeyCase{"Keypad6", Qt::Key_6, kPad, {Kind::Label, QStringLiteral("COLOR5")}},
        KeyCase{"Keypad7", Qt::Key_7, kPad, {Kind::Label, QStringLiteral("COLOR6")}},
        KeyCase{"Keypad8", Qt::Key_8, kPad, {Kind::Label, QStringLiteral("COLOR7")}},
        KeyCase{"KeypadPlus", Qt::Key_Plus, kPad, {Kind::Next, {}}},
        KeyCase{"KeypadMinus", Qt::Key_Minus, kPad, {Kind::Previous, {}}},
        KeyCase{"Escape", Qt::Key_Escape, kMain, {Kind::Close, {}}},
        KeyCase{"Keypad9", Qt::Key_9, kPad, {}},
        KeyCase{"Keypad0", Qt::Key_0, kPad, {}},
        KeyCase{"KeypadStar", Qt::Key_Asterisk, kPad, {}},
        KeyCase{"KeypadSlash", Qt::Key_Slash, kPad, {}},
        KeyCase{"KeypadEnter", Qt::Key_Enter, kPad, {}},
        KeyCase{"Main1", Qt::Key_1, kMain, {}},
        KeyCase{"Main5", Qt::Key_5, kMain, {}},
        KeyCase{"Main8", Qt::Key_8, kMain, {}},
        KeyCase{"MainPlus", Qt::Key_Plus, kMain, {}},
        KeyCase{"MainMinus", Qt::Key_Minus, kMain, {}},
        KeyCase{"ShiftMain5", Qt::Key_5, Qt::ShiftModifier, {}},
        KeyCase{"Letter", Qt::Key_A, kMain, {}},
        KeyCase{"Return", Qt::Key_Return, kMain, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(ReviewCodes, PositionsOutsideOneToEightHaveNoCode)
{
    EXPECT_EQ(review::codeAtPosition(0), QString());
    EXPECT_EQ(review::codeAtPosition(9), QString());
    EXPECT_EQ(review::codeAtPosition(-1), QString());
}

TEST(ReviewBar, ColoursComeFromTheStoreAndNegroIsTheBarGrey)
{
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
    SettingsStore store;
    ASSERT_TRUE(store.loadLabelColours());
    store.setLabelColor(4, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(review::barColour(store, QStringLiteral("COLOR4")), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(review::barColour(store, QStringLiteral("COLOR1")), store.labelColor(1));
    EXPECT_EQ(review::barColour(store, QStringLiteral("NEGRO")), QColor(0x33, 0x33, 0x35));
    // Anything else (no row, a damaged value) is no label, never another photo's colour.
    EXPECT_EQ(review::barColour(store, QString()), QColor(0x33, 0x33, 0x35));
    EXPECT_EQ(review::barColour(store, QStringLiteral("COLOR9")), QColor(0x33, 0x33, 0x35));
}

} // namespace
