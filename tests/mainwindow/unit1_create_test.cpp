// FormCreate: a command whose work is not in the program yet stays disabled,
// whatever the system offers for it.
#include "tests/mainwindow/unit1_fixture.h"

#include <QMenu>

using namespace unit1_testing;

namespace {

class Creation : public MainWindowTest {};

TEST_F(Creation, AnInstalledPhotoshopDoesNotEnableAnEntryWithNothingBehindIt)
{
    // A "photoshop" launcher on the PATH is how an installed Photoshop shows up.
    const QString bin = folder(QStringLiteral("bin"));
    QFile launcher(bin + QStringLiteral("/photoshop"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\n");
    launcher.close();
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    ASSERT_TRUE(ProcesosImagen::IsPhotoshopInstalled());

    TForm1& w = makeWindow();
    auto* entry = w.PopupMenu1->findChild<QAction*>(QStringLiteral("AbrirconPhotoshop1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
}

} // namespace
