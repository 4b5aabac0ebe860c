#include "platform/opengl_window.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>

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

OpenGlPlace::OpenGlPlace(QWidget* parent)
    : QWidget(parent)
    , content_(new QWidget(nullptr))
{
    content_->setObjectName(QStringLiteral("OpenGlPlaceContent"));
    prepareForOpenGlWidgets(content_);
    content_->winId(); // the inner window, made before it is taken in
    QWidget* container = QWidget::createWindowContainer(content_->windowHandle(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

OpenGlPlace::~OpenGlPlace()
{
    // The inner window goes with its widget, before the container (a child
    // of this one) would delete the window under the widget.
    delete content_;
}

void OpenGlPlace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The container shows the inner window; its widget and what it holds
    // show with it.
    content_->resize(size());
    content_->show();
}

void OpenGlPlace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    content_->resize(event->size());
}

} // namespace plat
