// The colour store of the options window: loading, picking, saving and what the
// main window's swatches and colour filter box show.
#include "mainwindow/Startup.h"
#include "services/ToolHost.h"
#include "tests/mainwindow/opciones_fixture.h"
#include "tests/mainwindow/startup_windows.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/held_database_lock.h"
#include "ui_Form14_Opciones.h"
#include "ui_Unit1.h"

#include "services/SQLiteTraductor.h"

#include <QApplication>
#include <QMouseEvent>

using namespace opciones_testing;

namespace {

QColor rgb(const char* hex) { return ProcesosImagen::HexToColor(QLatin1String(hex)); }

const char* const kDistinct[] = {"#102030", "#405060", "#708090", "#a0b0c0", "#d0e0f0", "#123456", "#abcdef"};

QLabel* optionsImage(TForm2& f, int n)
{
    QLabel* const images[] = {f.ui->Image1, f.ui->Image2, f.ui->Image3, f.ui->Image4, f.ui->Image5, f.ui->Image6, f.ui->Image7};
    return images[n - 1];
}

QLabel* optionsLabel(TForm2& f, int n)
{
    QLabel* const labels[] = {f.ui->Label1, f.ui->Label2, f.ui->Label3, f.ui->Label4, f.ui->Label5, f.ui->Label6, f.ui->Label7};
    return labels[n - 1];
}

// The main window's swatch of each label, and of no label (0).
struct MainSwatch {
    QLabel* Ui::TForm1::*image;
    int color; // 0 = no label
};
const MainSwatch kMainSwatches[] = {
    {&Ui::TForm1::Image1, 1},  {&Ui::TForm1::Image3, 2},  {&Ui::TForm1::Image2, 3},  {&Ui::TForm1::Image5, 4},
    {&Ui::TForm1::Image16, 5}, {&Ui::TForm1::Image17, 6}, {&Ui::TForm1::Image18, 7}, {&Ui::TForm1::Image4, 0},
};

void click(QWidget* w)
{
    const QPointF inside(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, w->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, w->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

class Colores : public OpcionesTest {
protected:
    void SetUp() override
    {
        OpcionesTest::SetUp();
        for (int n = 1; n <= 7; ++n)
            storeColor(n, QLatin1String(kDistinct[n - 1]));
    }

    QColor mainSwatch(const MainSwatch& s) const { return plat::swatchColor(TForm1TestAccess::ui(*main)->*s.image); }
};

TEST_F(Colores, CreationLoadsTheStoreAndPaintsEverySwatchAndTheFilterBox)
{
    TForm2& f = makeOptions();

    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f.settings().labelHex(n), QLatin1String(kDistinct[n - 1]));
        EXPECT_EQ(plat::swatchColor(optionsImage(f, n)), rgb(kDistinct[n - 1]));
        EXPECT_EQ(f.settings().labelColorOf(QStringLiteral("COLOR%1").arg(n)), rgb(kDistinct[n - 1]));
    }
    EXPECT_EQ(f.settings().labelColorOf(QStringLiteral("NEGRO")), std::nullopt);
    EXPECT_EQ(f.settings().labelColorOf(QStringLiteral("COLOR8")), std::nullopt);

    for (const MainSwatch& s : kMainSwatches) {
        SCOPED_TRACE(s.color);
        EXPECT_EQ(mainSwatch(s), s.color ? rgb(kDistinct[s.color - 1]) : QColor(0x4E, 0x4E, 0x4E));
    }

    const QComboBox* filter = TForm1TestAccess::ui(*main)->ColorBox1;
    ASSERT_EQ(filter->count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filter->itemText(i), QString());
        const QColor expected = i < 7 ? rgb(kDistinct[i]) : i == 7 ? QColor(0, 0, 0) : QColor(255, 255, 255);
        EXPECT_EQ(plat::itemColor(filter, i), expected);
    }
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(Colores, APickedColourIsHeldAtOnceButSavedAndSpreadOnlyByAccept)
{
    TForm2& f = makeOptions();
    const QColor picked = rgb("#1A2B3C");
    pushColor(picked);

    click(f.ui->Image3);

    // The store and this window's swatch change at once...
    EXPECT_EQ(f.settings().labelHex(3), QStringLiteral("#1a2b3c"));
    EXPECT_EQ(plat::swatchColor(f.ui->Image3), picked);
    EXPECT_EQ(f.ui->Label3->palette().color(QPalette::Window), picked);
    EXPECT_EQ(f.settings().labelColorOf(QStringLiteral("COLOR3")), picked);
    // ...the database, the main window's swatch and the filter box do not.
    EXPECT_EQ(storedColor(3), QLatin1String(kDistinct[2]));
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image2), rgb(kDistinct[2]));
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*main)->ColorBox1, 2), rgb(kDistinct[2]));

    f.Button1Click();

    EXPECT_EQ(storedColor(3), QStringLiteral("#1a2b3c"));
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image2), picked);
    EXPECT_EQ(plat::itemColor(TForm1TestAccess::ui(*main)->ColorBox1, 2), picked);
    EXPECT_TRUE(dialogs().scriptEmpty());
}

TEST_F(Colores, TheWindowWorksOnTheMainWindowsStoreAndShowsWhatItHolds)
{
    TForm2& f = makeOptions();
    EXPECT_EQ(&f.settings(), &main->settings());

    // A colour held by the store, whoever put it there, shows on the window.
    main->settings().setLabelColor(4, rgb("#0a0b0c"));

    EXPECT_EQ(optionsLabel(f, 4)->text(), QStringLiteral("#0a0b0c"));
    EXPECT_EQ(plat::swatchColor(optionsImage(f, 4)), rgb("#0a0b0c"));
    EXPECT_EQ(storedColor(4), QLatin1String(kDistinct[3])); // not saved
}

TEST_F(Colores, CancellingThePickerChangesNothing)
{
    TForm2& f = makeOptions();
    dialogs().pushCancel();

    f.Image5Click();

    EXPECT_EQ(f.settings().labelHex(5), QLatin1String(kDistinct[4]));
    EXPECT_EQ(plat::swatchColor(f.ui->Image5), rgb(kDistinct[4]));
    EXPECT_FALSE(f.ui->Label5->autoFillBackground());
    EXPECT_EQ(storedColor(5), QLatin1String(kDistinct[4]));
}

// Records the colour the picker was opened on, and answers a fixed colour.
class PickerOpening final : public plat::DialogHandler {
public:
    explicit PickerOpening(std::vector<QColor>& opened)
        : opened_(opened)
    {
    }
    void showMessage(const QString&) override { ADD_FAILURE(); }
    QMessageBox::StandardButton messageBox(QWidget*, const QString&, const QString&, plat::MessageIcon,
                                           QMessageBox::StandardButtons) override
    {
        ADD_FAILURE();
        return QMessageBox::Ok;
    }
    void notice(QWidget*, const QString&, const QString&, plat::MessageIcon) override { ADD_FAILURE(); }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QColor> color(QWidget*, const QColor& initial, const QString&) override
    {
        opened_.push_back(initial);
        return QColor(0x22, 0x44, 0x66);
    }
    std::optional<QFont> font(QWidget*, const QFont&, const QString&) override { return std::nullopt; }
    int execModal(QDialog*) override { return 0; }

private:
    std::vector<QColor>& opened_;
};

TEST_F(Colores, ThePickerOpensOnTheLabelsCurrentColour)
{
    TForm2& f = makeOptions();
    std::vector<QColor> opened;
    plat::setDialogHandler(std::make_unique<PickerOpening>(opened));

    f.Image1Click();
    f.Image6Click();
    f.Image1Click(); // picked a moment ago, not saved yet: what the label shows

    testing_support::installDoubles();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], rgb(kDistinct[0]));
    EXPECT_EQ(opened[1], rgb(kDistinct[5]));
    EXPECT_EQ(opened[2], QColor(0x22, 0x44, 0x66));
}

TEST_F(Colores, AcceptWritesAllSevenRowsAndANewWindowLoadsThemBack)
{
    TForm2& f = makeOptions();
    pushColor(rgb("#FF0000"));
    f.Image7Click();
    // Rows changed behind the window's back are rewritten from the store.
    storeColor(1, QStringLiteral("#000001"));
    storeColor(4, QStringLiteral("#000004"));

    f.Button1Click();

    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(storedColor(n), QLatin1String(kDistinct[n - 1])) << n;
    EXPECT_EQ(storedColor(7), QStringLiteral("#ff0000"));
    EXPECT_TRUE(messageBoxes().empty());

    options.reset();
    TForm2& reloaded = makeOptions();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(reloaded.settings().labelHex(n), QLatin1String(kDistinct[n - 1])) << n;
    EXPECT_EQ(reloaded.settings().labelHex(7), QStringLiteral("#ff0000"));
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image18), QColor(255, 0, 0));
}

TEST_F(Colores, AcceptClosesTheWindowAndLeavesAnEmptyGridAlone)
{
    TForm2& f = makeOptions();
    f.show();
    ASSERT_EQ(main->gridImageCount(), 0);
    const int memoLines = TForm1TestAccess::ui(*main)->Memo1->blockCount();

    f.Button1Click();

    EXPECT_FALSE(f.isVisible());
    // The grid filling logs every statement it runs; none ran.
    EXPECT_EQ(TForm1TestAccess::ui(*main)->Memo1->blockCount(), memoLines);
    EXPECT_TRUE(messageBoxes().empty());
}

TEST_F(Colores, AcceptRefillsAGridWithPhotosAndReportsAFailedFilling)
{
    TForm2& f = makeOptions();
    TForm1TestAccess::gridAppend(*main, QStringLiteral("/no/such/folder/p0000.jpg"));
    ASSERT_EQ(main->gridImageCount(), 1);
    // No folder has been opened, so there is no working catalogue to fill from.
    ASSERT_FALSE(QFile::exists(TForm1TestAccess::catalogPath(*main)));

    f.Button1Click();

    const auto shown = messageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, QStringLiteral("Error"));
    EXPECT_EQ(shown.back().second, SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBox19")));
}

TEST_F(Colores, AFailedSaveReportsEveryColourAndKeepsThePickedOnes)
{
    TForm2& f = makeOptions();
    pushColor(rgb("#00FF00"));
    f.Image2Click();
    exec(QStringLiteral("CREATE TRIGGER no_colours BEFORE UPDATE ON colores BEGIN SELECT RAISE(ABORT, 'read only'); END"));

    f.Button1Click();

    const QString text = SQLiteTraductor::SQLiteTraductor_GetText(12, QStringLiteral("MsgBox1"));
    ASSERT_FALSE(text.isEmpty());
    const auto shown = messageBoxes();
    ASSERT_EQ(shown.size(), 7u);
    for (const auto& [title, message] : shown) {
        EXPECT_EQ(title, QStringLiteral("Error"));
        EXPECT_EQ(message, text);
    }
    EXPECT_EQ(f.settings().labelHex(2), QStringLiteral("#00ff00"));
    EXPECT_EQ(storedColor(2), QLatin1String(kDistinct[1]));
    // The rest of Accept still happens.
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image3), QColor(0, 255, 0));
}

TEST_F(Colores, SettingsHeldByAnotherProgramAreToldOnceWithTheFile)
{
    TForm2& f = makeOptions();
    pushColor(rgb("#00FF00"));
    f.Image2Click();
    testing_support::HeldDatabaseLock other(config());
    ASSERT_TRUE(other.held());

    f.Button1Click();

    // One wait for the lock and one message, not seven of each.
    const auto shown = messageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].second.startsWith(SQLiteTraductor::SQLiteTraductor_GetText(12, QStringLiteral("MsgBox1"))));
    EXPECT_TRUE(shown[0].second.contains(config()));
    for (const QString& text : dialogs().texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Error BDD"))) << text.toStdString();
    other.release();
    EXPECT_EQ(f.settings().labelHex(2), QStringLiteral("#00ff00"));
    EXPECT_EQ(storedColor(2), QLatin1String(kDistinct[1]));
}

TEST_F(Colores, ValuesThatAreNoColourAreShownBlackAndNeverWrittenBack)
{
    storeColor(2, QStringLiteral("rojo"));
    storeColor(4, QStringLiteral("#12"));
    storeColor(6, QString());
    exec(QStringLiteral("DELETE FROM colores WHERE nombre_color='COLOR7'"));

    TForm2& f = makeOptions();

    EXPECT_EQ(f.settings().labelHex(2), QStringLiteral("rojo"));
    EXPECT_EQ(f.settings().labelHex(4), QStringLiteral("#12"));
    EXPECT_EQ(f.settings().labelHex(6), QString());
    EXPECT_EQ(f.settings().labelHex(7), QString());
    for (int n : {2, 4, 6, 7}) {
        EXPECT_EQ(plat::swatchColor(optionsImage(f, n)), QColor(0, 0, 0)) << n;
        EXPECT_EQ(f.settings().labelColor(n), QColor(0, 0, 0)) << n;
    }
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image3), QColor(0, 0, 0)); // COLOR2
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*main)->Image1), rgb(kDistinct[0]));

    // The rows are repaired meanwhile: Accept must not put the unreadable values back.
    storeColor(1, QStringLiteral("#000001"));
    storeColor(2, QStringLiteral("#222222"));
    storeColor(4, QStringLiteral("#444444"));
    f.Button1Click();

    EXPECT_EQ(storedColor(1), QLatin1String(kDistinct[0]));
    EXPECT_EQ(storedColor(2), QStringLiteral("#222222"));
    EXPECT_EQ(storedColor(4), QStringLiteral("#444444"));
    EXPECT_EQ(storedColor(6), QString());
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM colores")), QStringLiteral("6"));
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_EQ(optionsLabel(f, 2)->text(), QStringLiteral("rojo"));
}

TEST(OpcionesStartup, TheOptionsWindowIsCreatedAtStartUpAndPaintsTheMainWindow)
{
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
    testing_support::ScriptedDialogs::instance().clear();

    const ScopeGuard windowsGo([] { unit1_testing::deleteStartupWindows(); });
    ASSERT_NE(PrepareStartup(StartupWindows()), nullptr);

    ASSERT_NE(Form2, nullptr);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form2->settings().labelHex(1),
              SQLiteControl::SQLite_Query(ProcesosImagen::Dame_ExePath() + QStringLiteral("QXConfig.db"),
                                          QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR1'")));
    EXPECT_EQ(plat::swatchColor(TForm1TestAccess::ui(*Form1)->Image1), Form2->settings().labelColor(1));
    EXPECT_EQ(TForm1TestAccess::ui(*Form1)->ColorBox1->count(), 9);
}

} // namespace
