// The main window's tethered-capture entry reaches the capture dialog, which
// starts from the folder on screen and moves the main window to a folder
// picked in it.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tools/capture/Form36_CapturaRemota.h"
#include "ui_Form36_CapturaRemota.h"

#include <QAction>

using namespace unit1_testing;

namespace {

class TetheredEntry : public MainWindowTest {
protected:
    void TearDown() override
    {
        delete Form36;
        Form36 = nullptr;
        MainWindowTest::TearDown();
    }
};

TEST_F(TetheredEntry, EntryIsWiredAndOpensTheDialogOnTheCurrentFolder)
{
    TForm1& w = makeWindow();
    const QString shots = folder(QStringLiteral("Sesión O'Brien"));
    ASSERT_TRUE(w.SetDirectory(shots));
    finishIndexing();
    Form36 = new TForm36(w.host());
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    QAction* entry = w.findChild<QAction*>(QStringLiteral("Sesinfotogrfica1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());

    const QString picked = folder(QStringLiteral("Sesión O'Brien/Retratos"));
    QString shown;
    auto& dialogs = testing_support::ScriptedDialogs::instance();
    dialogs.pushModal([&](QDialog* d) {
        auto* capture = static_cast<TForm36*>(d);
        shown = capture->ui->Edit2->text();
        capture->ui->Button2->click(); // picks `picked`
        return int(QDialog::Rejected);
    });
    dialogs.pushText(picked);
    entry->trigger();
    EXPECT_EQ(shown, shots + QLatin1Char('/'));
    EXPECT_EQ(w.Directory(), picked);
    EXPECT_EQ(Form36->ui->Edit2->text(), picked + QLatin1Char('/'));
}

} // namespace
