#include "tools/editor/EditorView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

EditorView::EditorView(QWidget* parent)
    : PhotoView(parent)
{
}

void EditorView::setInteraction(Interaction mode)
{
    mode_ = mode;
    if (mode == Interaction::Crop)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    update();
}

void EditorView::setCropRect(const QRectF& rect)
{
    crop_ = rect.normalized().intersected(QRectF(0, 0, image().width(), image().height()));
    update();
}

void EditorView::clearCrop()
{
    crop_ = QRectF();
    update();
}

QRectF EditorView::frameFrom(QPointF a, QPointF b) const
{
    const QRectF bounds(0, 0, image().width(), image().height());
    b.setX(std::clamp(b.x(), bounds.left(), bounds.right()));
    b.setY(std::clamp(b.y(), bounds.top(), bounds.bottom()));
    double w = b.x() - a.x(), h = b.y() - a.y();
    if (ratio_ > 0) {
        // The frame follows the longer move; the other side keeps the ratio.
        const double sx = w < 0 ? -1 : 1, sy = h < 0 ? -1 : 1;
        if (std::abs(w) / ratio_ >= std::abs(h))
            h = sy * std::abs(w) / ratio_;
        else
            w = sx * std::abs(h) * ratio_;
        // Kept inside the photo: shrink both sides together.
        const double maxW = sx > 0 ? bounds.right() - a.x() : a.x() - bounds.left();
        const double maxH = sy > 0 ? bounds.bottom() - a.y() : a.y() - bounds.top();
        const double shrink = std::min({1.0, maxW / std::max(1e-9, std::abs(w)), maxH / std::max(1e-9, std::abs(h))});
        w *= shrink;
        h *= shrink;
    }
    return QRectF(a, QSizeF(w, h)).normalized();
}

void EditorView::mousePressEvent(QMouseEvent* event)
{
    if (mode_ == Interaction::Crop && event->button() == Qt::LeftButton && !isEmpty()) {
        const QPointF p = widgetToImage(event->position());
        const QRectF bounds(0, 0, image().width(), image().height());
        anchor_ = QPointF(std::clamp(p.x(), 0.0, bounds.right()), std::clamp(p.y(), 0.0, bounds.bottom()));
        crop_ = QRectF(anchor_, QSizeF(0, 0));
        dragging_ = true;
        update();
        return;
    }
    PhotoView::mousePressEvent(event);
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        crop_ = frameFrom(anchor_, widgetToImage(event->position()));
        update();
        return;
    }
    PhotoView::mouseMoveEvent(event);
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        if (crop_.width() < 2 || crop_.height() < 2)
            crop_ = QRectF();
        update();
        return;
    }
    PhotoView::mouseReleaseEvent(event);
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mode_ == Interaction::Crop && crop_.contains(widgetToImage(event->position()))) {
        requestCrop();
        return;
    }
    // Elsewhere the second click is a press as any: it starts a new frame or
    // moves the photo.
    mousePressEvent(event);
}

void EditorView::keyPressEvent(QKeyEvent* event)
{
    if (mode_ == Interaction::Crop && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        requestCrop();
        return;
    }
    if (mode_ == Interaction::Crop && event->key() == Qt::Key_Escape && !crop_.isEmpty()) {
        clearCrop();
        return;
    }
    PhotoView::keyPressEvent(event);
}

void EditorView::requestCrop()
{
    const QRect r = crop_.toAlignedRect().intersected(QRect(QPoint(0, 0), image().size()));
    if (r.width() >= 2 && r.height() >= 2)
        emit cropRequested(r);
    clearCrop();
}

void EditorView::paintOverlay(QPainter& painter)
{
    if (mode_ != Interaction::Crop || crop_.isEmpty())
        return;
    const QRectF frame(imageToWidget(crop_.topLeft()), imageToWidget(crop_.bottomRight()));
    // The photo outside the frame is dimmed.
    QPainterPath outside;
    outside.addRect(imageRectInWidget());
    QPainterPath inside;
    inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 130));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1, Qt::DashLine));
    for (int i = 1; i <= 2; ++i) {
        const double x = frame.left() + frame.width() * i / 3.0;
        const double y = frame.top() + frame.height() * i / 3.0;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}
