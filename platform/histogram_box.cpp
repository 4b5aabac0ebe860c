/*
 * A widget that counts a picture through computeHistogram and paints the chosen channels. Each
 * setter stores its value and calls update, so paintEvent always redraws from the stored
 * histogram, channel bits, style and background.
 */
#include "platform/histogram_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace plat {

HistogramBox::HistogramBox(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // paintEvent fills the whole rectangle with the background before drawing anything else, so Qt
    // need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HistogramBox::setChannels(int channels)
{
    channels_ = channels;
    update();
}

void HistogramBox::setStyle(Style style)
{
    style_ = style;
    update();
}

void HistogramBox::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void HistogramBox::compute(const QImage& image)
{
    if (image.isNull()) {
        clear();
        return;
    }
    histogram_ = computeHistogram(image);
    empty_ = false;
    update();
}

void HistogramBox::clear()
{
    histogram_ = Histogram{};
    empty_ = true;
    update();
}

void HistogramBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the box counts as a click, so dragging off the box before
    // letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void HistogramBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background_);
    // Returns after the fill, so an empty box, no chosen channel or a box too small to draw in
    // shows just the background.
    if (empty_ || channels_ == 0 || width() < 2 || height() < 2)
        return;

    struct Series {
        int bit;
        const std::array<quint32, 256>* counts;
        QColor colour;
    };
    const Series series[] = {
        {Red, &histogram_.red, QColor(220, 40, 40)},     {Green, &histogram_.green, QColor(40, 200, 60)},
        {Blue, &histogram_.blue, QColor(50, 90, 230)},   {Grey, &histogram_.grey, QColor(20, 20, 20)},
        {Hue, &histogram_.hue, QColor(240, 200, 40)},
    };
    // One scale for every channel shown, so they can be compared.
    quint32 peak = 1;
    // Peak starts at 1, so when every shown count is zero yOf divides by 1, not by 0.
    for (const Series& s : series)
        if (channels_ & s.bit)
            peak = std::max(peak, *std::max_element(s.counts->begin(), s.counts->end()));

    const double w = width();
    // One less than the height, so a count equal to peak lands on row 0 and a zero count on the
    // bottom row; xOf likewise maps level 255 to the last column, w-1.
    const double h = height() - 1;
    const auto xOf = [w](int level) { return level * (w - 1) / 255.0; };
    const auto yOf = [h, peak](quint32 count) { return h - h * double(count) / double(peak); };
    p.setRenderHint(QPainter::Antialiasing, style_ != Style::Bars);
    for (const Series& s : series) {
        if (!(channels_ & s.bit))
            continue;
        const auto& counts = *s.counts;
        switch (style_) {
        case Style::Bars: {
            // At least one pixel wide, so in a box narrower than 256 pixels each level is still
            // drawn, with neighbouring bars overlapping.
            const double barWidth = std::max(1.0, w / 256.0);
            for (int level = 0; level < 256; ++level)
                p.fillRect(QRectF(xOf(level), yOf(counts[level]), barWidth, h - yOf(counts[level]) + 1), s.colour);
            break;
        }
        case Style::Lines:
        case Style::FilledLines: {
            QPainterPath line;
            line.moveTo(xOf(0), yOf(counts[0]));
            for (int level = 1; level < 256; ++level)
                line.lineTo(xOf(level), yOf(counts[level]));
            if (style_ == Style::FilledLines) {
                QPainterPath area = line;
                area.lineTo(xOf(255), h + 1);
                area.lineTo(xOf(0), h + 1);
                area.closeSubpath();
                QColor fill = s.colour;
                // A lone channel is filled almost opaque; with several shown, each fill is lighter
                // so channels drawn earlier stay visible under later ones.
                fill.setAlpha(channels_ == s.bit ? 200 : 90);
                p.fillPath(area, fill);
            }
            p.setPen(QPen(s.colour, 1));
            p.drawPath(line);
            break;
        }
        }
    }
}

} // namespace plat
