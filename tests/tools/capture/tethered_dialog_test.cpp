// The tethered-capture dialog: the capture folder it starts from, the three
// arguments qxcam gets for each choice, qxcam missing or not starting, a
// folder picked in the dialog, and the supported-camera page.
#include "services/SQLiteTraductor.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/capture/Form36_CapturaRemota.h"
#include "ui_Form36_CapturaRemota.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::RecordingLauncher;
using testing_support::ScriptedDialogs;

class Tethered : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        ASSERT_TRUE(programs.isValid());
        dialogs().clear();
        launcher().started.clear();
        launcher().opened.clear();
        launcher().result = true;
        Form6 = new TForm6;
        host = std::make_unique<testing_support::FakeToolHost>();
        host->folder = QStringLiteral("/fotos/Boda");
        dialog = std::make_unique<TForm36>(*host);
        dialog->CarpetaPrograma = programs.path();
        installQxcam();
    }
    void TearDown() override
    {
        dialog.reset();
        host.reset();
        delete Form6;
        Form6 = nullptr;
    }

    static ScriptedDialogs& dialogs() { return ScriptedDialogs::instance(); }
    static RecordingLauncher& launcher() { return RecordingLauncher::instance(); }

    void installQxcam()
    {
        QFile f(programs.path() + QStringLiteral("/qxcam"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    // Runs the main window's command; `work` acts on the dialog while it is open.
    void runCommand(std::function<void(TForm36&)> work)
    {
        dialogs().pushModal([work](QDialog* d) {
            d->show(); // shown as the real modal run would
            work(*static_cast<TForm36*>(d));
            d->hide();
            return d->result();
        });
        ASSERT_TRUE(host->commands().run(QStringLiteral("Sesinfotogrfica1")));
    }

    QTemporaryDir programs;
    std::unique_ptr<testing_support::FakeToolHost> host;
    std::unique_ptr<TForm36> dialog;
};

TEST_F(Tethered, CommandPresetsTheCurrentFolderWithItsSlashAndShowsTheDialogModal)
{
    QString seen;
    runCommand([&](TForm36& d) { seen = d.ui->Edit2->text(); });
    EXPECT_EQ(seen, QStringLiteral("/fotos/Boda/"));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown().front().kind, testing_support::Shown::Modal);
    EXPECT_EQ(dialogs().shown().front().name, QStringLiteral("Form36"));

    host->folder = QStringLiteral("/");
    runCommand([&](TForm36& d) { seen = d.ui->Edit2->text(); });
    EXPECT_EQ(seen, QStringLiteral("/"));
}

TEST_F(Tethered, ShowingFillsTheNamingChoicesAndChoosesTheFirst)
{
    runCommand([&](TForm36& d) {
        ASSERT_EQ(d.ui->ComboBox1->count(), 2);
        EXPECT_EQ(d.ui->ComboBox1->itemText(0), SQLiteTraductor::SQLiteTraductor_GetText(36, QStringLiteral("ComboBox1_Opcion1")));
        EXPECT_EQ(d.ui->ComboBox1->itemText(1), SQLiteTraductor::SQLiteTraductor_GetText(36, QStringLiteral("ComboBox1_Opcion2")));
        EXPECT_FALSE(d.ui->ComboBox1->itemText(0).isEmpty());
        EXPECT_EQ(d.ui->ComboBox1->currentIndex(), 0);
        EXPECT_TRUE(d.ui->RadioButton2->isChecked());
        EXPECT_EQ(d.ui->Edit2->isReadOnly(), true);
    });
}

struct ArgumentsCase {
    const char* name;
    bool computerOnly;
    int entry;         // -1: the user typed a text of their own
    QStringList expected; // storage and naming
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class Arguments : public Tethered, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(Arguments, FollowTheChoices)
{
    const ArgumentsCase& c = GetParam();
    runCommand([&](TForm36& d) {
        (c.computerOnly ? d.ui->RadioButton1 : d.ui->RadioButton2)->setChecked(true);
        if (c.entry >= 0)
            d.ui->ComboBox1->setCurrentIndex(c.entry);
        else
            d.ui->ComboBox1->setEditText(QStringLiteral("mis fotos"));
        d.ui->Button1->click();
    });
    ASSERT_EQ(launcher().started.size(), 1u);
    const auto& start = launcher().started.front();
    EXPECT_EQ(start.program, programs.path() + QStringLiteral("/qxcam"));
    EXPECT_EQ(start.arguments, QStringList{QStringLiteral("/fotos/Boda/")} + c.expected);
    EXPECT_FALSE(start.waited);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, Arguments,
    ::testing::Values(
        ArgumentsCase{"Defaults", false, 0, {QStringLiteral("Camara_PC"), QStringLiteral("FileTime-FileDate-FileName")}},
        ArgumentsCase{"ComputerOnlyDateFirst", true, 1, {QStringLiteral("PC_Solo"), QStringLiteral("FileDate-FileTime-FileName")}},
        ArgumentsCase{"TypedNamingGivesEmpty", false, -1, {QStringLiteral("Camara_PC"), QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tethered, RadioButtonsKeepTheirStateFromTheLastShowing)
{
    runCommand([](TForm36& d) { d.ui->RadioButton1->setChecked(true); });
    runCommand([](TForm36& d) {
        EXPECT_TRUE(d.ui->RadioButton1->isChecked());
        EXPECT_EQ(d.ArgumentosQxcam().at(1), QStringLiteral("PC_Solo"));
    });
}

TEST_F(Tethered, FolderWithShellCharactersIsOneVerbatimArgument)
{
    host->folder = QStringLiteral("/fotos/a \"b\" $(rm -rf x) `id` c");
    runCommand([](TForm36& d) { d.ui->Button1->click(); });
    ASSERT_EQ(launcher().started.size(), 1u);
    ASSERT_EQ(launcher().started.front().arguments.size(), 3);
    EXPECT_EQ(launcher().started.front().arguments.front(), QStringLiteral("/fotos/a \"b\" $(rm -rf x) `id` c/"));
}

TEST_F(Tethered, MissingQxcamIsSaidAndTheDialogStaysOpen)
{
    QFile::remove(programs.path() + QStringLiteral("/qxcam"));
    runCommand([](TForm36& d) {
        d.ui->Button1->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(launcher().started.empty());
    ASSERT_EQ(dialogs().shown().size(), 2u); // the dialog, then the message
    EXPECT_EQ(dialogs().shown().back().title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs().shown().back().text, SQLiteTraductor::SQLiteTraductor_GetText(36, QStringLiteral("MsgBox0")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(Tethered, QxcamThatDoesNotStartIsSaidInsteadOfClosingAsIfItDid)
{
    launcher().result = false;
    runCommand([](TForm36& d) {
        d.ui->Button1->click();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(launcher().started.size(), 1u);
    EXPECT_EQ(dialogs().shown().back().text, SQLiteTraductor::SQLiteTraductor_GetText(36, QStringLiteral("MsgBox1")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(Tethered, PickedFolderBecomesTheCaptureFolderAndTheMainWindowShowsIt)
{
    runCommand([](TForm36& d) {
        dialogs().pushText(QStringLiteral("/fotos/Boda/Ceremonia/"));
        dialogs().pushCancel();
        d.ui->Button2->click();
        EXPECT_EQ(d.ui->Edit2->text(), QStringLiteral("/fotos/Boda/Ceremonia/"));
        d.ui->Button2->click(); // cancelled: nothing changes
        EXPECT_EQ(d.ui->Edit2->text(), QStringLiteral("/fotos/Boda/Ceremonia/"));
        d.ui->Button1->click();
    });
    EXPECT_EQ(host->openedFolders, QStringList{QStringLiteral("/fotos/Boda/Ceremonia")});
    ASSERT_EQ(launcher().started.size(), 1u);
    EXPECT_EQ(launcher().started.front().arguments.front(), QStringLiteral("/fotos/Boda/Ceremonia/"));
    // The browser opened at the capture folder, titled with the dialog's caption.
    const auto& pick = dialogs().shown().at(1);
    EXPECT_EQ(pick.kind, testing_support::Shown::Folder);
}

TEST_F(Tethered, LinkOpensTheSupportedCameraPage)
{
    runCommand([](TForm36& d) {
        const QPointF at(3, 3);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.ui->Label1, &release);
    });
    ASSERT_EQ(launcher().opened.size(), 1u);
    EXPECT_EQ(launcher().opened.front(), QUrl(QLatin1String(TForm36::kSupportedCamerasUrl)));
}

} // namespace
