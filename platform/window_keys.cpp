#include "platform/window_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace plat {

WindowKeys::WindowKeys(QWidget* window, Handler handler)
    : QObject(window)
    , window_(window)
    , handler_(std::move(handler))
{
    window->installEventFilter(this);
    listen(window->isVisible());
}

WindowKeys::~WindowKeys() { listen(false); }

void WindowKeys::listen(bool on)
{
    // The application's filter sees each event before the object it is for;
    // it is only there while the window is on screen, so the rest of the
    // program pays nothing for it.
    if (on == listening_ || !QCoreApplication::instance())
        return;
    listening_ = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        listen(event->type() == QEvent::Show);
    if (event->type() != QEvent::KeyPress || !window_)
        return false;
    // A key the focus widget leaves unused goes on to its parents and comes
    // by again: the handler must leave a key it does not use untouched.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    return handler_(static_cast<const QKeyEvent&>(*event));
}

} // namespace plat
