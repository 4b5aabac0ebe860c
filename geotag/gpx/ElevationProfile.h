#pragma once
// The elevation profile of a track: the heights of all its points, in track
// order, drawn as one column per pixel (the highest point that falls on the
// column), so a track of 100,000 points paints as fast as one of 100.
// Points without a height leave their columns empty.
#include <QColor>
#include <QVector>
#include <QWidget>

#include <optional>

class ElevationProfile : public QWidget {
    Q_OBJECT
public:
    explicit ElevationProfile(QWidget* parent = nullptr);

    // Whole metres per point; nothing for a point without a height.
    void setHeights(QVector<std::optional<int>> heights);
    void clear();
    int count() const { return int(heights_.size()); }

    // For each pixel column of a profile `width` pixels wide: the highest
    // height among its points, nothing when none of them has one.
    QVector<std::optional<int>> columns(int width) const;

    QSize sizeHint() const override { return {400, 110}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<std::optional<int>> heights_;
    QColor bar_{0xFF, 0xFF, 0x00};
};
