// FormCreate: "Abrir con Photoshop" is offered exactly when a Photoshop
// launcher is found on the PATH.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using namespace unit1_testing;

namespace {

class Creation : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MainWindowTest::TearDown();
    }

    // A folder holding only what the test puts there stands for the whole PATH.
    void pathWith(bool photoshop)
    {
        const QString bin = folder(photoshop ? QStringLiteral("with") : QStringLiteral("without"));
        if (photoshop) {
            QFile launcher(bin + QStringLiteral("/photoshop"));
            ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
            launcher.write("#!/bin/sh\n");
            launcher.close();
            launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", bin.toLocal8Bit());
    }

    const QByteArray savedPath = qgetenv("PATH");
};

TEST_P(Creation, PhotoshopEntryIsEnabledOnlyWhenPhotoshopIsOnThePath)
{
    const bool installed = GetParam();
    pathWith(installed);
    ASSERT_EQ(ProcesosImagen::IsPhotoshopInstalled(), installed);
    TForm1& w = makeWindow();
    auto* entry = TForm1TestAccess::PopupMenu1(w)->findChild<QAction*>(QStringLiteral("AbrirconPhotoshop1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->isEnabled(), installed);
}

INSTANTIATE_TEST_SUITE_P(Photoshop, Creation, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnThePath" : "NotOnThePath"; });

} // namespace

namespace {

class CreatedWindow : public MainWindowTest {};

// It opens maximised; the size it gets back when no longer maximised fits a
// small screen too.
TEST_F(CreatedWindow, ItsNormalSizeFitsTheScreen)
{
    TForm1& w = makeWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_LE(w.normalGeometry().width(), area.width());
    EXPECT_LE(w.normalGeometry().height(), area.height());
}

} // namespace
