#include "platform/opengl_window.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace plat {

namespace {

constexpr const char* kMarkerName = "plat_opengl_ready";

bool openGlAvailable()
{
    static const bool available = [] {
        QOpenGLContext probe;
        return probe.create();
    }();
    return available;
}

} // namespace

bool prepareForOpenGlWidgets(QWidget* widget)
{
    if (!widget)
        return false;
    QWidget* window = widget->window();
    if (window->findChild<QOpenGLWidget*>(QLatin1String(kMarkerName), Qt::FindDirectChildrenOnly))
        return true;
    if (window->isVisible() || !openGlAvailable())
        return false;
    // Qt decides from the window's children, hidden ones included, when it
    // makes the native window: one OpenGL widget that is never shown is
    // enough, and costs nothing while hidden.
    auto* marker = new QOpenGLWidget(window);
    marker->setObjectName(QLatin1String(kMarkerName));
    marker->hide();
    return true;
}

} // namespace plat
