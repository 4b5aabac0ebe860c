// A window's keys wherever its focus is: in a widget made after the keys were
// set up and one that keeps every key, but not in the dialogs it opens.
#include "platform/window_keys.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Keeps every key it gets, as an embedded browser does.
class KeyKeeper final : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> kept;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        kept << event->key();
        event->accept();
    }
};

// A key as the window system delivers it: to the window, which hands it to its focus.
void press(QWidget* window, int key)
{
    ASSERT_NE(window->windowHandle(), nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &down);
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
