// A settings file that another program holds (a sqlite3 shell in the middle
// of BEGIN EXCLUSIVE) is not damaged: the start-up says another program uses
// it, advises nothing about deleting it and may try again; texts keep coming
// from the language known already.
#include "mainwindow/Startup.h"
#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsCheck.h"
#include "services/SettingsStore.h"
#include "tests/support/held_database_lock.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing_support::HeldDatabaseLock;
using testing_support::ScriptedDialogs;

namespace {

class SettingsInUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        config = testing_support::installFreshConfig();
        ASSERT_FALSE(config.isEmpty());
        ScriptedDialogs::instance().clear();
    }
    static QString programFolder() { return QCoreApplication::applicationDirPath(); }
    QString config;
};

TEST_F(SettingsInUse, AtStartUpItIsToldOnceAsInUseNotDamaged)
{
    const std::string file = config.toStdString();
    const auto toldAsInUse = ::testing::Truly([file](const std::string& err) {
        size_t count = 0;
        for (size_t at = err.find("message: "); at != std::string::npos; at = err.find("message: ", at + 1))
            ++count;
        return count == 1 && err.find(file) != std::string::npos && err.find("Another program") != std::string::npos
            && err.find("not damaged") != std::string::npos && err.find("is damaged") == std::string::npos
            && err.find("delete") == std::string::npos && err.find("borre") == std::string::npos;
    });
    EXPECT_EXIT(
        {
            HeldDatabaseLock other(config);
            if (!other.held())
                std::_Exit(3);
            // Questions are declined: Cancel ends the program.
            plat::setDialogHandler(plat::makePrintingDialogs());
            QTimer::singleShot(5000, [] { std::_Exit(0); });
            RunStartup(StartupWindows());
            std::_Exit(0); // not reached when the start-up refuses
        },
        ::testing::ExitedWithCode(1), toldAsInUse);
    EXPECT_TRUE(QFileInfo::exists(config));
}

TEST_F(SettingsInUse, RetryAfterTheOtherProgramLetGoPassesTheStartUpCheck)
{
    HeldDatabaseLock other(config);
    ASSERT_TRUE(other.held());
    testing_support::Answer retry;
    retry.code = QMessageBox::Retry;
    retry.onShown = [&] { other.release(); };
    ScriptedDialogs::instance().push(retry);

    ensureInstallation(config, programFolder()); // returns: the check passed

    ASSERT_EQ(ScriptedDialogs::instance().shown().size(), 1u);
    const QString told = ScriptedDialogs::instance().shown()[0].text;
    EXPECT_TRUE(told.contains(config));
    EXPECT_TRUE(told.contains(QStringLiteral("Another program")));
    EXPECT_FALSE(told.contains(QStringLiteral("is damaged")));
    EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
}

TEST_F(SettingsInUse, TextsKeepTheKnownLanguageWhileAnotherProgramHoldsTheSettings)
{
    const QString ok = SQLiteTraductor::SQLiteTraductor_GetText(6, QStringLiteral("Button1"));
    ASSERT_FALSE(ok.isEmpty());
    HeldDatabaseLock other(config);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(SQLiteTraductor::SQLiteTraductor_GetText(6, QStringLiteral("Button1")), ok);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

} // namespace
