// Which label each keypad key, swatch and pop-up entry writes, in the user's
// order of the labels; and the keys that must write nothing.
#include "tests/mainwindow/marcas_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QMenu>

using namespace unit1_testing;

namespace {

class LabelKeys : public MarkingTest {};

const QStringList kUserOrder = {QStringLiteral("NEGRO"),  QStringLiteral("COLOR4"), QStringLiteral("COLOR3"),
                                QStringLiteral("COLOR2"), QStringLiteral("COLOR1"), QStringLiteral("COLOR5"),
                                QStringLiteral("COLOR6"), QStringLiteral("COLOR7")};

TEST_F(LabelKeys, KeypadKeysOneToEightWriteTheLabelsInTheUsersOrder)
{
    openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    selectInOrder({1});
    for (int n = 8; n >= 1; --n) { // from 8 down, so that every key changes the label
        pressKey(Qt::Key_0 + n, Qt::KeypadModifier, QString::number(n));
        EXPECT_EQ(colorOf(QStringLiteral("b.jpg")), kUserOrder[n - 1]) << "keypad " << n;
        EXPECT_EQ(colorOf(QStringLiteral("a.jpg")), QStringLiteral("NEGRO"));
    }
}

TEST_F(LabelKeys, OtherKeysWriteNothing)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    selectInOrder({0});
    const QString caption = w.windowTitle();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* what;
    } keys[] = {
        {Qt::Key_0, Qt::KeypadModifier, "keypad 0"},
        {Qt::Key_9, Qt::KeypadModifier, "keypad 9"},
        {Qt::Key_1, Qt::NoModifier, "main keyboard 1"},
        {Qt::Key_5, Qt::NoModifier, "main keyboard 5"},
        {Qt::Key_5, Qt::ShiftModifier, "shift 5"},
        {Qt::Key_A, Qt::NoModifier, "letter"},
    };
    for (const auto& k : keys) {
        pressKey(k.key, k.modifiers);
        EXPECT_EQ(colorOf(QStringLiteral("a.jpg")), QStringLiteral("NEGRO")) << k.what;
    }
    EXPECT_TRUE(memoLinesStarting(QStringLiteral("UPDATE IndiceFicheros SET")).isEmpty());
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
    EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(LabelKeys, SwatchesAndPopupEntriesFollowTheUsersOrder)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    Ui::TForm1* const ui = TForm1TestAccess::ui(w);
    QLabel* const swatches[] = {ui->Image4, ui->Image5,  ui->Image2,  ui->Image3,
                                ui->Image1, ui->Image16, ui->Image17, ui->Image18};
    const char* const entries[] = {"Color11", "Color21", "Color31", "Color41", "Color51", "Color61", "Color71", "Color81"};
    for (int i = 7; i >= 0; --i) {
        selectInOrder({0});
        click(swatches[i]);
        EXPECT_EQ(colorOf(QStringLiteral("a.jpg")), kUserOrder[i]) << "swatch " << i + 1;

        selectInOrder({1});
        auto* entry = TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QLatin1String(entries[i]));
        ASSERT_NE(entry, nullptr) << entries[i];
        EXPECT_TRUE(entry->isEnabled()) << entries[i];
        entry->trigger();
        EXPECT_EQ(colorOf(QStringLiteral("b.jpg")), kUserOrder[i]) << entries[i];
    }
}

TEST_F(LabelKeys, StarEntriesOfThePopupMenu)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg")});
    selectInOrder({0});
    const struct {
        const char* entry;
        const char* stars;
    } cases[] = {{"N12", "1"}, {"N13", "2"}, {"N14", "3"}, {"N15", "4"}, {"N16", "5"}, {"Ninguna1", "0"}};
    for (const auto& c : cases) {
        auto* entry = TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QLatin1String(c.entry));
        ASSERT_NE(entry, nullptr) << c.entry;
        entry->trigger();
        EXPECT_EQ(starsOf(QStringLiteral("a.jpg")), QLatin1String(c.stars)) << c.entry;
    }
}

TEST_F(LabelKeys, F5ReloadsAndTellsSoEvenWithNothingSelected)
{
    TForm1& w = openShoot({QStringLiteral("a.jpg")});
    grid()->deselectAll();
    pressKey(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(testing_support::ScriptedDialogs::instance().texts(),
              QStringList{TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox38"))});
    EXPECT_EQ(unsavedFlag(), QStringLiteral("0"));
}

} // namespace
