#include "tools/editor/NavigatorView.h"

#include "tools/common/PhotoView.h"

#include <QMouseEvent>
#include <QPainter>

NavigatorView::NavigatorView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(120, 90);
}

void NavigatorView::bind(PhotoView* view)
{
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        connect(view_, &PhotoView::viewChanged, this, qOverload<>(&QWidget::update));
        connect(view_, &PhotoView::imageChanged, this, &NavigatorView::rebuild);
    }
    rebuild();
}

void NavigatorView::clear()
{
    bind(nullptr);
    small_ = QImage();
    update();
}

void NavigatorView::rebuild()
{
    small_ = QImage();
    if (view_ && !view_->isEmpty())
        small_ = view_->image().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    update();
}

void NavigatorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

QRectF NavigatorView::pictureRect() const
{
    return QRectF((width() - small_.width()) / 2.0, (height() - small_.height()) / 2.0, small_.width(),
                  small_.height());
}

QRectF NavigatorView::frame() const
{
    if (!view_ || view_->isEmpty() || small_.isNull())
        return {};
    const QRectF pic = pictureRect();
    const double s = double(small_.width()) / view_->image().width();
    const QRectF visible = view_->visibleImageRect();
    return QRectF(pic.left() + visible.left() * s, pic.top() + visible.top() * s, visible.width() * s,
                  visible.height() * s);
}

void NavigatorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    if (small_.isNull())
        return;
    p.drawImage(pictureRect().topLeft(), small_);
    p.setPen(QPen(QColor(255, 60, 60), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame().adjusted(1, 1, -1, -1));
}

void NavigatorView::moveViewTo(QPointF at)
{
    if (!view_ || view_->isEmpty() || small_.isNull())
        return;
    const QRectF pic = pictureRect();
    const double s = double(view_->image().width()) / small_.width();
    view_->centreOn((at - pic.topLeft()) * s);
}

void NavigatorView::mousePressEvent(QMouseEvent* event) { moveViewTo(event->position()); }

void NavigatorView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveViewTo(event->position());
}
