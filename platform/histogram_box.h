#pragma once
// A histogram drawn in a box: one or several channels of a picture, as bars,
// lines or filled lines, on a grey background. An empty box (cleared, or with
// no channel chosen) draws only its background.
#include "platform/histogram.h"

#include <QWidget>

namespace plat {

class HistogramBox : public QWidget {
    Q_OBJECT
public:
    // The channels as a bit set.
    enum Channel { Red = 1, Green = 2, Blue = 4, Grey = 8, Hue = 16 };
    enum class Style { Bars = 0, Lines = 1, FilledLines = 2 };

    explicit HistogramBox(QWidget* parent = nullptr);

    void setChannels(int channels);
    int channels() const { return channels_; }
    void setStyle(Style style);
    Style style() const { return style_; }
    void setBackground(const QColor& colour);

    // Counts the picture and repaints; a null picture clears the box.
    void compute(const QImage& image);
    void clear();
    bool isEmpty() const { return empty_; }
    // What the box counted last (all zero when empty).
    const Histogram& histogram() const { return histogram_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int channels_ = Grey;
    Style style_ = Style::FilledLines;
    QColor background_{0x80, 0x80, 0x80};
    Histogram histogram_;
    bool empty_ = true;
};

} // namespace plat
