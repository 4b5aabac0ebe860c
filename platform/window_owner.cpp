#include "platform/window_owner.h"

#include <QWidget>
#include <QWindow>

namespace plat {

void setOwnerWindow(QWidget* window, QWidget* owner)
{
    if (!window || !owner)
        return;
    window->winId(); // makes the native windows, so they can be tied
    QWidget* top = owner->window();
    top->winId();
    if (window->windowHandle() && top->windowHandle() && window->windowHandle() != top->windowHandle())
        window->windowHandle()->setTransientParent(top->windowHandle());
}

} // namespace plat
