#include "geotag/gpx/ElevationProfile.h"

#include <QPainter>

#include <algorithm>

ElevationProfile::ElevationProfile(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x19, 0x19, 0x19));
    setPalette(p);
}

void ElevationProfile::setHeights(QVector<std::optional<int>> heights)
{
    heights_ = std::move(heights);
    update();
}

void ElevationProfile::clear() { setHeights({}); }

QVector<std::optional<int>> ElevationProfile::columns(int width) const
{
    QVector<std::optional<int>> out;
    const qsizetype n = heights_.size();
    if (width <= 0 || n == 0)
        return out;
    // With fewer points than pixels each point spreads over the columns it covers.
    const int used = width;
    out.resize(used);
    for (int x = 0; x < used; ++x) {
        const qsizetype from = qsizetype(x) * n / used;
        const qsizetype to = std::max(from + 1, qsizetype(x + 1) * n / used);
        std::optional<int> top;
        for (qsizetype i = from; i < to && i < n; ++i)
            if (heights_[i] && (!top || *heights_[i] > *top))
                top = heights_[i];
        out[x] = top;
    }
    return out;
}

void ElevationProfile::paintEvent(QPaintEvent*)
{
    const QVector<std::optional<int>> cols = columns(width());
    if (cols.isEmpty())
        return;
    // The axis runs from the lowest to the highest point of the track, so
    // the relief of a mountain walk shows, not a bar of its altitude.
    std::optional<int> highest;
    std::optional<int> lowest;
    for (const auto& c : cols)
        if (c) {
            highest = highest ? std::max(*highest, *c) : *c;
            lowest = lowest ? std::min(*lowest, *c) : *c;
        }
    if (!highest)
        return;
    const int margin = 4;
    const int span = std::max(1, *highest - *lowest);
    const double scale = double(height() - 3 * margin) / double(span);
    const int zeroY = height() - margin;
    QPainter painter(this);
    painter.setPen(bar_);
    for (int x = 0; x < cols.size(); ++x)
        if (cols[x]) {
            const int y = height() - 2 * margin - int((*cols[x] - *lowest) * scale);
            painter.drawLine(x, zeroY, x, y);
        }
}
