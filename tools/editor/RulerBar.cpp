#include "tools/editor/RulerBar.h"

#include "tools/common/PhotoView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kThickness = 22;
constexpr double kMinTickGap = 60; // screen pixels between labelled ticks
} // namespace

RulerBar::RulerBar(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

QSize RulerBar::sizeHint() const { return orientation_ == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness, 200); }

void RulerBar::setView(PhotoView* view, Qt::Orientation orientation)
{
    view_ = view;
    orientation_ = orientation;
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    connect(view, &PhotoView::viewChanged, this, qOverload<>(&QWidget::update));
    connect(view, &PhotoView::imageChanged, this, [this] { setGrip(grip_); });
    update();
}

void RulerBar::setUnits(Units units)
{
    units_ = units;
    update();
}

void RulerBar::setDotsPerInch(double dpi)
{
    dpi_ = dpi > 0 ? dpi : 72;
    update();
}

double RulerBar::pixelsPerUnit() const
{
    switch (units_) {
    case Units::Inches: return dpi_;
    case Units::Millimetres: return dpi_ / 25.4;
    case Units::Centimetres: return dpi_ / 2.54;
    case Units::Pixels: break;
    }
    return 1.0;
}

double RulerBar::imageLength() const
{
    if (!view_ || view_->isEmpty())
        return 0;
    return orientation_ == Qt::Horizontal ? view_->image().width() : view_->image().height();
}

void RulerBar::setGrip(double imagePixels)
{
    grip_ = std::clamp(imagePixels, 0.0, imageLength());
    update();
}

double RulerBar::toImage(double along) const
{
    // Ruler and view share their axis: only the offset between them differs.
    const QPointF offset = view_->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    const QPointF inView = offset + (orientation_ == Qt::Horizontal ? QPointF(along, 0) : QPointF(0, along));
    const QPointF p = view_->widgetToImage(inView);
    return orientation_ == Qt::Horizontal ? p.x() : p.y();
}

double RulerBar::toWidget(double imagePixels) const
{
    const QPointF offset = view_->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    const QPointF w = view_->imageToWidget(QPointF(imagePixels, imagePixels)) - offset;
    return orientation_ == Qt::Horizontal ? w.x() : w.y();
}

void RulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x26, 0x26, 0x26));
    if (!view_ || view_->isEmpty())
        return;
    const bool horizontal = orientation_ == Qt::Horizontal;
    const double length = horizontal ? width() : height();
    const double unit = pixelsPerUnit();
    const double scale = view_->zoom(); // screen pixels per photo pixel
    // A step of 1, 2 or 5 times a power of ten, in units, whose ticks are far enough apart.
    double step = 1;
    const double perUnitOnScreen = unit * scale;
    for (double base = 1e-3; base < 1e7; base *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (base * m * perUnitOnScreen >= kMinTickGap) {
                step = base * m;
                goto found;
            }
        }
    }
found:
    const double startUnits = std::max(0.0, toImage(0) / unit);
    const double endUnits = std::min(imageLength(), toImage(length)) / unit;
    p.setPen(QColor(200, 200, 200));
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const double first = std::floor(startUnits / step) * step;
    for (double v = first; v <= endUnits + 1e-9; v += step / 5) {
        if (v < -1e-9)
            continue;
        const double at = toWidget(v * unit);
        const bool major = std::abs(std::remainder(v, step)) < step * 1e-6;
        const int tick = major ? kThickness - 4 : 5;
        if (horizontal) {
            p.drawLine(QPointF(at, kThickness), QPointF(at, kThickness - tick));
            if (major)
                p.drawText(QPointF(at + 2, 10), QString::number(v, 'g', 6));
        } else {
            p.drawLine(QPointF(kThickness, at), QPointF(kThickness - tick, at));
            if (major) {
                p.save();
                p.translate(10, at + 2);
                p.rotate(90);
                p.drawText(QPointF(0, 0), QString::number(v, 'g', 6));
                p.restore();
            }
        }
    }
    // The grip.
    const double g = toWidget(grip_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 200, 0));
    p.setPen(Qt::NoPen);
    if (horizontal)
        p.drawPolygon(QPolygonF{QPointF(g - 5, 0), QPointF(g + 5, 0), QPointF(g, 8)});
    else
        p.drawPolygon(QPolygonF{QPointF(0, g - 5), QPointF(0, g + 5), QPointF(8, g)});
}

void RulerBar::mousePressEvent(QMouseEvent* event)
{
    if (view_ && !view_->isEmpty())
        setGrip(toImage(orientation_ == Qt::Horizontal ? event->position().x() : event->position().y()));
}

void RulerBar::mouseMoveEvent(QMouseEvent* event)
{
    if (view_ && !view_->isEmpty() && (event->buttons() & Qt::LeftButton))
        setGrip(toImage(orientation_ == Qt::Horizontal ? event->position().x() : event->position().y()));
}
