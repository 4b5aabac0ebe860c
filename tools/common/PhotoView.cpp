#include "tools/common/PhotoView.h"

#include "tools/common/ViewPlacement.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 32.0;
constexpr double kWheelStep = 1.25;
} // namespace

PhotoView::PhotoView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    cacheTimer_.setSingleShot(true);
    cacheTimer_.setInterval(120);
    connect(&cacheTimer_, &QTimer::timeout, this, &PhotoView::rebuildCache);
}

void PhotoView::setImage(const QImage& image)
{
    image_ = image;
    scaled_ = QImage();
    cacheScale_ = 0;
    fit_ = true;
    scale_ = fitScale();
    clampOffset();
    scheduleCache();
    update();
    emit imageChanged();
    emit viewChanged();
}

void PhotoView::replaceImage(const QImage& image)
{
    if (image.size() != image_.size()) {
        setImage(image);
        return;
    }
    image_ = image;
    scaled_ = QImage();
    cacheScale_ = 0;
    scheduleCache();
    update();
    emit imageChanged();
}

void PhotoView::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

double PhotoView::fitScale() const
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    // Fitted, never enlarged beyond one to one.
    return std::min({1.0, double(width()) / image_.width(), double(height()) / image_.height()});
}

void PhotoView::fitToWindow()
{
    fit_ = true;
    scale_ = fitScale();
    clampOffset();
    scheduleCache();
    update();
    emit viewChanged();
}

void PhotoView::setZoom(double percent, QPointF anchor)
{
    if (image_.isNull())
        return;
    const double next = std::clamp(percent / 100.0, kMinZoom, kMaxZoom);
    if (anchor.x() < 0)
        anchor = QPointF(width() / 2.0, height() / 2.0);
    const QPointF under = widgetToImage(anchor);
    scale_ = next;
    fit_ = false;
    offset_ = anchor - under * scale_;
    clampOffset();
    scheduleCache();
    update();
    emit viewChanged();
}

void PhotoView::clampOffset()
{
    if (image_.isNull())
        return;
    offset_ = placedInView(offset_, QSizeF(image_.width() * scale_, image_.height() * scale_), size());
}

QRectF PhotoView::imageRectInWidget() const
{
    return QRectF(offset_, QSizeF(image_.width() * scale_, image_.height() * scale_));
}

QPointF PhotoView::imageToWidget(QPointF p) const { return offset_ + p * scale_; }

QPointF PhotoView::widgetToImage(QPointF p) const { return (p - offset_) / scale_; }

QRectF PhotoView::visibleImageRect() const
{
    if (image_.isNull())
        return {};
    const QRectF all(0, 0, image_.width(), image_.height());
    return QRectF(widgetToImage(QPointF(0, 0)), widgetToImage(QPointF(width(), height()))).intersected(all);
}

void PhotoView::centreOn(QPointF imagePoint)
{
    offset_ = QPointF(width() / 2.0, height() / 2.0) - imagePoint * scale_;
    clampOffset();
    update();
    emit viewChanged();
}

void PhotoView::setDisplayFilter(DisplayFilter filter)
{
    filter_ = std::move(filter);
    update();
}

void PhotoView::scheduleCache()
{
    if (!image_.isNull() && scale_ < 1.0 && std::abs(cacheScale_ - scale_) > 1e-9)
        cacheTimer_.start();
}

void PhotoView::rebuildCache()
{
    if (image_.isNull() || scale_ >= 1.0)
        return;
    const QSize size(std::max(1, int(std::lround(image_.width() * scale_))),
                     std::max(1, int(std::lround(image_.height() * scale_))));
    scaled_ = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cacheScale_ = scale_;
    update();
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QImage frame(size(), QImage::Format_RGB32);
    frame.fill(background_);
    if (!image_.isNull()) {
        QPainter p(&frame);
        const QRectF target = imageRectInWidget();
        const QRectF visible = target.intersected(QRectF(rect()));
        if (!scaled_.isNull() && std::abs(cacheScale_ - scale_) < 1e-9) {
            p.drawImage(target.topLeft(), scaled_);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 1.0);
            const QRectF source(widgetToImage(visible.topLeft()), widgetToImage(visible.bottomRight()));
            p.drawImage(visible, image_, source);
        }
        p.end();
        if (filter_ && !visible.isEmpty()) {
            QImage part = frame.copy(visible.toAlignedRect());
            filter_(part);
            QPainter back(&frame);
            back.drawImage(visible.toAlignedRect().topLeft(), part);
        }
    }
    QPainter out(this);
    out.drawImage(0, 0, frame);
    paintOverlay(out);
}

void PhotoView::paintOverlay(QPainter&) {}

void PhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (fit_)
        scale_ = fitScale();
    clampOffset();
    scheduleCache();
    emit viewChanged();
}

void PhotoView::wheelEvent(QWheelEvent* event)
{
    if (image_.isNull())
        return;
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    setZoom(zoom() * std::pow(kWheelStep, steps), event->position());
    event->accept();
}

void PhotoView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !image_.isNull()) {
        panning_ = true;
        panStart_ = event->position();
        offsetAtPan_ = offset_;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void PhotoView::mouseMoveEvent(QMouseEvent* event)
{
    if (panning_) {
        offset_ = offsetAtPan_ + (event->position() - panStart_);
        clampOffset();
        update();
        emit viewChanged();
    }
    QWidget::mouseMoveEvent(event);
}

void PhotoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning_ && event->button() == Qt::LeftButton) {
        panning_ = false;
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(event);
}
