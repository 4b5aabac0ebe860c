#pragma once
// A ruler along the top or the left edge of a photo view, in pixels,
// inches, millimetres or centimetres of the photo (by its resolution), with
// one grip the user can drag; the grip stays within the photo.
#include <QWidget>

class PhotoView;

class RulerBar : public QWidget {
    Q_OBJECT
public:
    enum class Units { Pixels, Inches, Millimetres, Centimetres };

    explicit RulerBar(QWidget* parent = nullptr);

    void setView(PhotoView* view, Qt::Orientation orientation);
    void setUnits(Units units);
    Units units() const { return units_; }
    // Dots per inch of the photo along this ruler.
    void setDotsPerInch(double dpi);
    // Where the grip is, in photo pixels along this ruler.
    double grip() const { return grip_; }
    void setGrip(double imagePixels);
    // How many photo pixels one unit is.
    double pixelsPerUnit() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double toImage(double along) const;
    double toWidget(double imagePixels) const;
    double imageLength() const;

    PhotoView* view_ = nullptr;
    Qt::Orientation orientation_ = Qt::Horizontal;
    Units units_ = Units::Pixels;
    double dpi_ = 72;
    double grip_ = 0;
};
