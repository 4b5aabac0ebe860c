/*
 * Holds the picture in three stages: source_ (upright, plus the user's turns), shown_ (source_ or
 * its grey copy, remade by rebuildShown) and scaled_ (a pixmap of shown_ at the current zoom,
 * dropped whenever zoom or shown_ changes). zoom_ and offset_ place shown_ on screen: fit centres
 * the whole picture, while zoomBy and dragging move it, and after each move keepInView pulls
 * offset_ back through placedInView. setPicture comes first; setDetail later swaps in a wider
 * source_ and divides zoom_ by the gain, so the screen does not change. Signals report clicks, the
 * first paint of each picture and a single wish for more detail.
 */
#include "tools/review/ReviewImageView.h"

#include "platform/histogram.h"
#include "tools/common/ViewPlacement.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace review {

namespace {

// The margin fit leaves free on every side, and the number of one-pixel frames in the painted
// shadow.
constexpr int kShadow = 8;

} // namespace

QImage greyCopy(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // RGB32 gives every pixel 32 bits, so each scan line can be read as QRgb; any transparency is
    // lost.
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

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

void ImageView::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void ImageView::setPicture(const QImage& picture, QSize originalSize)
{
    source_ = picture;
    quarterTurns_ = 0;
    detailAsked_ = false;
    // Without a valid original size the picture itself counts as the photo's full size, so maxZoom
    // and fit see no extra pixels.
    originalSize_ = originalSize.isValid() ? originalSize : picture.size();
    rebuildShown();
    // Set after the picture is in place, so the next paint emits picturePainted once; a null
    // picture never announces.
    announcePaint_ = !source_.isNull();
    fit();
}

void ImageView::clearPicture()
{
    source_ = QImage();
    quarterTurns_ = 0;
    shown_ = QImage();
    scaled_ = QPixmap();
    originalSize_ = QSize();
    announcePaint_ = false;
    update();
}

void ImageView::rebuildShown()
{
    shown_ = grey_ ? greyCopy(source_) : source_;
    scaled_ = QPixmap();
}

double ImageView::maxZoom() const
{
    if (shown_.isNull())
        return 1.0;
    // Up to eight times the photo's own pixels.
    const double own = double(originalSize_.width()) / shown_.width();
    // Example: a 6000-pixel-wide photo shown 1500 wide gives own 4 and a limit of 32; a picture
    // already at full size stops at 8.
    return std::max(1.0, own) * 8.0;
}

void ImageView::fit()
{
    if (shown_.isNull() || width() <= 0 || height() <= 0) {
        update();
        return;
    }
    const double room = std::min(double(width() - 2 * kShadow) / shown_.width(),
                                 double(height() - 2 * kShadow) / shown_.height());
    // Never larger than the photo's own pixels; a picture read for this view
    // and just short of filling it is shown pixel for pixel, sharper than
    // stretched by a few per cent.
    const double own = double(originalSize_.width()) / shown_.width();
    // The smaller of what fits and the photo's own pixels, never below 0.01. Example: a picture
    // read 1800 wide that would fit at 1.05 is drawn at exactly 1.0 below.
    zoom_ = std::max(0.01, std::min(room, std::max(own, 0.01)));
    if (zoom_ > 1.0 && zoom_ <= 1.1)
        zoom_ = 1.0;
    offset_ = QPointF((width() - shown_.width() * zoom_) / 2.0, (height() - shown_.height() * zoom_) / 2.0);
    scaled_ = QPixmap();
    update();
}

void ImageView::zoomBy(double factor, QPointF anchor)
{
    if (shown_.isNull())
        return;
    // The new zoom stays between 0.01 and maxZoom, so the anchor arithmetic below uses the clamped
    // value.
    const double next = std::clamp(zoom_ * factor, 0.01, maxZoom());
    // The picture point under the anchor stays under it.
    const QPointF picturePoint = (anchor - offset_) / zoom_;
    zoom_ = next;
    offset_ = anchor - picturePoint * zoom_;
    // Zooming by hand stops resizes from fitting the picture again.
    autoFit_ = false;
    scaled_ = QPixmap();
    keepInView();
    update();
    // Asked only once per picture, and only when the zoom goes past shown_'s pixels and the photo
    // has more of them.
    if (zoom_ > 1.0 && !detailAsked_ && originalSize_.width() > shown_.width()) {
        detailAsked_ = true;
        emit detailWanted();
    }
}

void ImageView::setDetail(const QImage& upright)
{
    if (source_.isNull() || upright.isNull())
        return;
    // The detail comes upright, so the user's quarter turns are applied to match source_.
    QImage turned = quarterTurns_ ? upright.transformed(QTransform().rotate(90.0 * quarterTurns_)) : upright;
    // A picture no wider than the one held brings nothing and is ignored.
    if (turned.width() <= source_.width())
        return;
    // Example: 1500 wide becomes 6000, ratio 4, and zoom 2 becomes 0.5; offset_ is left alone, so
    // the same spot stays under the same screen pixels.
    const double ratio = double(turned.width()) / source_.width();
    source_ = turned;
    rebuildShown();
    // The same screen pixels show the same part of the photo.
    zoom_ /= ratio;
    keepInView();
    update();
}

void ImageView::keepInView()
{
    offset_ = placedInView(offset_, QSizeF(shown_.width() * zoom_, shown_.height() * zoom_), size());
}

void ImageView::rotate(int quarterTurnsClockwise)
{
    if (source_.isNull())
        return;
    // Any count comes down to 0..3: -1 becomes 3, 5 becomes 1.
    const int turns = ((quarterTurnsClockwise % 4) + 4) % 4;
    if (turns == 0)
        return;
    source_ = source_.transformed(QTransform().rotate(90.0 * turns), Qt::SmoothTransformation);
    // An odd turn swaps width and height, keeping originalSize_ turned like source_.
    if (turns % 2)
        originalSize_.transpose();
    quarterTurns_ = (quarterTurns_ + turns) % 4;
    rebuildShown();
    // A turn always fits again, even with automatic fitting off.
    fit();
}

void ImageView::setGrey(bool on)
{
    if (grey_ == on)
        return;
    grey_ = on;
    rebuildShown();
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background_);
    if (shown_.isNull())
        return;
    const QRectF target(offset_, QSizeF(shown_.width() * zoom_, shown_.height() * zoom_));

    // A soft shadow: one-pixel frames, darker near the picture, offset down
    // and to the right. Only the frames are filled (the picture covers the
    // rest), as plain rectangles: stroking outlines this large is slow.
    const QRect cast = target.toAlignedRect().translated(3, 3);
    for (int i = kShadow; i >= 1; --i) {
        // Alpha runs from 12 on the outermost frame (i = 8) to 68 on the innermost (i = 1).
        const QColor shade(0, 0, 0, 12 + (kShadow - i) * 8);
        const QRect r = cast.adjusted(-i, -i, i, i);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), shade);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shade);
        // The side bars skip the top and bottom rows already filled.
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), shade);
        p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), shade);
    }

    const QSize pixels = target.size().toSize();
    // Only a picture at most twice the view each way is scaled whole and kept in scaled_; larger
    // ones would cost too much memory.
    const bool fitsView = pixels.width() <= width() * 2 && pixels.height() <= height() * 2;
    // Equal sizes mean a zoom of 1.
    if (pixels == shown_.size()) {
        p.drawImage(target.topLeft(), shown_); // pixel for pixel: nothing to scale or keep
    } else if (fitsView && !pixels.isEmpty()) {
        // The whole picture at this zoom, scaled once with area averaging.
        if (scaled_.size() != pixels)
            scaled_ = QPixmap::fromImage(shown_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawPixmap(target.topLeft(), scaled_);
    } else {
        // Zoomed in far: only the part on screen is scaled.
        const QRectF visible = target.intersected(QRectF(rect()));
        // The on-screen rectangle mapped back into picture pixels, so only that part is scaled.
        const QRectF source((visible.topLeft() - offset_) / zoom_, visible.size() / zoom_);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(visible, shown_, source);
    }
    // Cleared first, so only the first paint after setPicture emits the signal.
    if (announcePaint_) {
        announcePaint_ = false;
        emit picturePainted();
    }
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With automatic fitting on, the picture is fitted again; otherwise the zoom is kept and only
    // the placement is corrected.
    if (autoFit_)
        fit();
    else
        keepInView();
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units and zooms 1.25 times; touchpads send fractions of a notch.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0)
        zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    pressOffset_ = offset_;
    dragging_ = true;
    moved_ = false;
    setCursor(Qt::ClosedHandCursor);
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPoint delta = event->position().toPoint() - pressAt_;
    // Until the pointer has moved 3 pixels (Manhattan) the press can still be a click.
    if (!moved_ && delta.manhattanLength() < 3)
        return;
    moved_ = true;
    offset_ = pressOffset_ + delta;
    keepInView();
    update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    unsetCursor();
    // A release without a drag is a click.
    if (!moved_)
        emit clicked();
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace review
