// A window's keys wherever its focus is: in a widget made after the keys were
// set up and one that keeps every key, but not in the dialogs it opens.
#include "platform/window_keys.h"
#include "tests/support/key_keeper.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using testing_support::KeyKeeper;

void press(QWidget* window, int key)
{
    ASSERT_NE(window->windowHandle(), nullptr);
    testing_support::deliverKey(window, key);
}

struct Keys {
    QWidget window;
    QList<int> used;
    plat::WindowKeys keys{&window, [this](const QKeyEvent& key) {
                              if (key.key() != Qt::Key_F7)
                                  return false;
                              used << key.key();
                              return true;
                          }};
};

TEST(WindowKeys, SeeTheKeysOfAWidgetMadeLaterBeforeItAndLeaveItTheOthers)
{
    Keys k;
    k.window.show();
    auto* later = new KeyKeeper(&k.window);
    later->setFocusPolicy(Qt::StrongFocus);
    later->show();
    later->setFocus();
    ASSERT_EQ(k.window.focusWidget(), later);

    press(&k.window, Qt::Key_F7);
    press(&k.window, Qt::Key_A);
    EXPECT_EQ(k.used, QList<int>{Qt::Key_F7});
    EXPECT_EQ(later->kept, QList<int>{Qt::Key_A});
}

TEST(WindowKeys, LeaveTheDialogsTheWindowOpensAndStopWhileItIsHidden)
{
    Keys k;
    k.window.show();
    QDialog dialog(&k.window);
    auto* field = new KeyKeeper(&dialog);
    field->setFocusPolicy(Qt::StrongFocus);
    dialog.show();
    field->setFocus();
    press(&dialog, Qt::Key_F7);
    EXPECT_EQ(k.used, QList<int>());
    EXPECT_EQ(field->kept, QList<int>{Qt::Key_F7});

    // Hidden, then shown again.
    auto* inside = new KeyKeeper(&k.window);
    inside->setFocusPolicy(Qt::StrongFocus);
    inside->setFocus();
    k.window.hide();
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(inside, &hidden);
    EXPECT_EQ(k.used, QList<int>());
    k.window.show();
    press(&k.window, Qt::Key_F7);
    EXPECT_EQ(k.used, QList<int>{Qt::Key_F7});
}

} // namespace
