#include "tools/common/PhotoView.h"

#include "platform/histogram.h"
#include "tools/common/ViewPlacement.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kMinZoom = 0.01;
constexpr double kWheelStep = 1.25;
// Shadow width (Viewing), kept free around a fitted picture.
constexpr int kShadow = 8;
// A drag shorter than this (Manhattan, in pixels) is a click.
constexpr int kClickSlack = 3;

} // namespace

QImage greyCopy(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = plat::greyLevel(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            line[x] = qRgb(g, g, g);
        }
    }
    return out;
}

PhotoView::PhotoView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    scaleTimer_.setSingleShot(true);
    scaleTimer_.setInterval(120);
    connect(&scaleTimer_, &QTimer::timeout, this, &PhotoView::scaleWhole);
}

void PhotoView::setPresentation(Presentation presentation)
{
    presentation_ = presentation;
    scaled_ = QPixmap();
    if (autoFit_)
        fit();
    scheduleScaling();
    update();
}

void PhotoView::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

// ---- The picture ----

void PhotoView::setImage(const QImage& image, QSize originalSize)
{
    image_ = image;
    message_.clear();
    quarterTurns_ = 0;
    detailAsked_ = false;
    originalSize_ = originalSize.isValid() ? originalSize : image.size();
    rebuildShown();
    announcePaint_ = !image_.isNull();
    autoFit_ = true;
    fit();
    scheduleScaling();
    update();
    emit imageChanged();
    emit viewChanged();
}

void PhotoView::setMessage(const QString& text)
{
    message_ = text;
    update();
}

void PhotoView::replaceImage(const QImage& image)
{
    if (image.size() != image_.size()) {
        setImage(image);
        return;
    }
    image_ = image;
    rebuildShown();
    scheduleScaling();
    update();
    emit imageChanged();
}

void PhotoView::setDetail(const QImage& upright)
{
    if (image_.isNull() || upright.isNull())
        return;
    QImage turned = quarterTurns_ ? upright.transformed(QTransform().rotate(90.0 * quarterTurns_)) : upright;
    if (turned.width() <= image_.width())
        return;
    const double ratio = double(turned.width()) / image_.width();
    image_ = turned;
    rebuildShown();
    // The same screen pixels show the same part of the photo.
    scale_ /= ratio;
    keepInView();
    scheduleScaling();
    update();
    emit imageChanged();
    emit viewChanged();
}

void PhotoView::rebuildShown()
{
    shown_ = grey_ ? greyCopy(image_) : image_;
    scaled_ = QPixmap();
}

void PhotoView::rotate(int quarterTurnsClockwise)
{
    if (image_.isNull())
        return;
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0)
        return;
    image_ = image_.transformed(QTransform().rotate(90.0 * turns), Qt::SmoothTransformation);
    if (turns % 2)
        originalSize_.transpose();
    quarterTurns_ = (quarterTurns_ + turns) % 4;
    rebuildShown();
    fit();
    scheduleScaling();
    update();
    emit imageChanged();
    emit viewChanged();
}

void PhotoView::setGrey(bool on)
{
    if (grey_ == on)
        return;
    grey_ = on;
    rebuildShown();
    scheduleScaling();
    update();
}

// ---- Zoom and position ----

int PhotoView::margin() const { return presentation_ == Presentation::Viewing ? kShadow : 0; }

double PhotoView::fittedZoom() const
{
    if (shown_.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    const double room = std::min(double(width() - 2 * margin()) / shown_.width(),
                                 double(height() - 2 * margin()) / shown_.height());
    // Never larger than the photo's own pixels; a picture read for this view
    // and just short of filling it is shown pixel for pixel, sharper than
    // stretched by a few per cent.
    const double own = double(originalSize_.width()) / shown_.width();
    const double zoom = std::max(kMinZoom, std::min(room, std::max(own, kMinZoom)));
    return zoom > 1.0 && zoom <= 1.1 ? 1.0 : zoom;
}

double PhotoView::maxZoom() const
{
    const double limit = presentation_ == Presentation::Viewing ? 8.0 : 32.0;
    if (shown_.isNull())
        return limit;
    // Times the photo's own pixels.
    const double own = double(originalSize_.width()) / shown_.width();
    return std::max(1.0, own) * limit;
}

void PhotoView::fit()
{
    scale_ = fittedZoom();
    keepInView();
}

void PhotoView::fitToWindow()
{
    autoFit_ = true;
    fit();
    scheduleScaling();
    update();
    emit viewChanged();
}

void PhotoView::setZoom(double zoom, QPointF anchor)
{
    if (anchor.x() < 0)
        anchor = QPointF(width() / 2.0, height() / 2.0);
    zoomTo(zoom, anchor);
}

void PhotoView::zoomBy(double factor, QPointF anchor) { zoomTo(scale_ * factor, anchor); }

void PhotoView::zoomTo(double zoom, QPointF anchor)
{
    if (shown_.isNull())
        return;
    const double next = std::clamp(zoom, kMinZoom, maxZoom());
    // The picture point under the anchor stays under it.
    const QPointF under = widgetToImage(anchor);
    scale_ = next;
    autoFit_ = false;
    offset_ = anchor - under * scale_;
    keepInView();
    scheduleScaling();
    update();
    emit viewChanged();
    if (scale_ > 1.0 && !detailAsked_ && originalSize_.width() > shown_.width()) {
        detailAsked_ = true;
        emit detailWanted();
    }
}

void PhotoView::keepInView()
{
    if (shown_.isNull())
        return;
    offset_ = placedInView(offset_, QSizeF(shown_.width() * scale_, shown_.height() * scale_), size());
}

QRectF PhotoView::imageRectInWidget() const
{
    return QRectF(offset_, QSizeF(shown_.width() * scale_, shown_.height() * scale_));
}

QPointF PhotoView::imageToWidget(QPointF p) const { return offset_ + p * scale_; }

QPointF PhotoView::widgetToImage(QPointF p) const { return (p - offset_) / scale_; }

QRectF PhotoView::visibleImageRect() const
{
    if (shown_.isNull())
        return {};
    const QRectF all(0, 0, shown_.width(), shown_.height());
    return QRectF(widgetToImage(QPointF(0, 0)), widgetToImage(QPointF(width(), height()))).intersected(all);
}

void PhotoView::centreOn(QPointF imagePoint)
{
    offset_ = QPointF(width() / 2.0, height() / 2.0) - imagePoint * scale_;
    keepInView();
    update();
    emit viewChanged();
}

void PhotoView::setDisplayFilter(DisplayFilter filter)
{
    filter_ = std::move(filter);
    update();
}

// ---- Painting ----

void PhotoView::scheduleScaling()
{
    if (presentation_ == Presentation::Editing && !shown_.isNull() && scale_ < 1.0
        && scaled_.size() != imageRectInWidget().size().toSize())
        scaleTimer_.start();
}

void PhotoView::scaleWhole()
{
    const QSize pixels = imageRectInWidget().size().toSize();
    if (shown_.isNull() || scale_ >= 1.0 || pixels.isEmpty())
        return;
    scaled_ = QPixmap::fromImage(shown_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    update();
}

void PhotoView::paintPicture(QPainter& p)
{
    p.fillRect(rect(), background_);
    if (shown_.isNull()) {
        if (!message_.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, message_);
        }
        return;
    }
    const QRectF target = imageRectInWidget();
    const bool viewing = presentation_ == Presentation::Viewing;

    if (viewing) {
        // A soft shadow: one-pixel frames, darker near the picture, offset
        // down and to the right. Only the frames are filled (the picture
        // covers the rest), as plain rectangles: stroking outlines this large
        // is slow.
        const QRect cast = target.toAlignedRect().translated(3, 3);
        for (int i = kShadow; i >= 1; --i) {
            const QColor shade(0, 0, 0, 12 + (kShadow - i) * 8);
            const QRect r = cast.adjusted(-i, -i, i, i);
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), shade);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shade);
            p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), shade);
            p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), shade);
        }
    }

    const QSize pixels = target.size().toSize();
    if (pixels == shown_.size()) {
        p.drawImage(target.topLeft(), shown_); // pixel for pixel: nothing to scale or keep
        return;
    }
    // Viewing scales the whole picture at this zoom now, with area averaging,
    // while it is not far larger than the view; Editing has it scaled once
    // the zoom settles (scheduleScaling).
    const bool wholeNow = viewing && pixels.width() <= width() * 2 && pixels.height() <= height() * 2;
    if (wholeNow && !pixels.isEmpty() && scaled_.size() != pixels)
        scaled_ = QPixmap::fromImage(shown_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if ((wholeNow || !viewing) && !pixels.isEmpty() && scaled_.size() == pixels) {
        p.drawPixmap(target.topLeft(), scaled_);
        return;
    }
    // Only the part on screen is scaled.
    const QRectF visible = target.intersected(QRectF(rect()));
    const QRectF source(widgetToImage(visible.topLeft()), visible.size() / scale_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, viewing || scale_ < 1.0);
    p.drawImage(visible, shown_, source);
}

void PhotoView::paintEvent(QPaintEvent*)
{
    if (!filter_ || shown_.isNull()) {
        QPainter p(this);
        paintPicture(p);
        paintOverlay(p);
    } else {
        // The filter works on what is painted, so the frame is painted first.
        QImage frame(size(), QImage::Format_RGB32);
        {
            QPainter p(&frame);
            paintPicture(p);
        }
        const QRect visible = imageRectInWidget().intersected(QRectF(rect())).toAlignedRect();
        if (!visible.isEmpty()) {
            QImage part = frame.copy(visible);
            filter_(part);
            QPainter back(&frame);
            back.drawImage(visible.topLeft(), part);
        }
        QPainter out(this);
        out.drawImage(0, 0, frame);
        paintOverlay(out);
    }
    if (announcePaint_ && !shown_.isNull()) {
        announcePaint_ = false;
        emit picturePainted();
    }
}

void PhotoView::paintOverlay(QPainter&) {}

// ---- The user's hand ----

void PhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (autoFit_)
        fit();
    else
        keepInView();
    scheduleScaling();
    emit viewChanged();
}

void PhotoView::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0)
        zoomBy(std::pow(kWheelStep, steps), event->position());
    event->accept();
}

void PhotoView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    pressOffset_ = offset_;
    dragging_ = true;
    moved_ = false;
    // The hand only where there is something to move; a subclass's own
    // cursor (the editor's crop cross) stays otherwise.
    grabbed_ = !shown_.isNull();
    if (grabbed_)
        setCursor(Qt::ClosedHandCursor);
}

void PhotoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPoint delta = event->position().toPoint() - pressAt_;
    if (!moved_ && delta.manhattanLength() < kClickSlack)
        return;
    moved_ = true;
    offset_ = pressOffset_ + delta;
    keepInView();
    update();
    emit viewChanged();
}

void PhotoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    if (std::exchange(grabbed_, false))
        unsetCursor();
    if (!moved_)
        emit clicked();
}

void PhotoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
