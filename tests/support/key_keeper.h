#pragma once
// Keys as the window system delivers them, and a widget that keeps every key
// it gets (as an embedded browser does): what a window's own keys must reach
// past when such a widget has the focus.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace testing_support {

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

// A key pressed and released, sent to the shown window's handle, which hands
// it to its focus.
inline void deliverKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window->windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window->windowHandle(), &up);
}

} // namespace testing_support
