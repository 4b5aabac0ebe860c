// A window's own objects by name: its pop-up menus and tool bars count, the
// windows made with it as their parent do not.
#include "platform/own_children.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QObject* named(QObject* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

TEST(OwnChildren, AreTheWindowsOwnAndNoneOfItsDialogs)
{
    QMainWindow window;
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    QObject* ownButton = named(new QPushButton(central), "Button1");
    auto* popup = new QMenu(&window);
    QObject* popupEntry = named(popup->addAction(QStringLiteral("entry")), "Entry1");
    auto* bar = window.addToolBar(QStringLiteral("bar"));
    QObject* barAction = named(new QAction(bar), "Entry1");
    popup->popup(QPoint(0, 0)); // an open pop-up menu is a window of its own for a while

    auto* dialog = new QDialog(&window);
    named(new QPushButton(dialog), "Button1");
    named(new QAction(dialog), "Entry1");
    auto* tool = new QWidget(&window, Qt::Tool);
    named(new QPushButton(tool), "Button1");

    EXPECT_EQ(plat::ownObjects(&window, QStringLiteral("Button1")), QList<QObject*>{ownButton});
    EXPECT_EQ(plat::ownObjects(&window, QStringLiteral("Entry1")), (QList<QObject*>{popupEntry, barAction}));
    EXPECT_EQ(plat::ownChild<QPushButton>(&window, QStringLiteral("Button1")), ownButton);
    EXPECT_EQ(plat::ownChild<QAction>(&window, QStringLiteral("Button1")), nullptr);
    EXPECT_TRUE(plat::ownObjects(&window, QStringLiteral("Nothing1")).isEmpty());
    EXPECT_TRUE(plat::ownObjects(nullptr, QStringLiteral("Button1")).isEmpty());
    popup->hide();
}

} // namespace
