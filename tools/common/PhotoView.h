#pragma once
// A photo on screen: fitted to the widget until the user zooms with the
// wheel, moved with the mouse when it is larger than the widget. The picture
// is drawn from the image held, never changed by the view; an optional
// display filter adjusts only what is painted (the editor's contrast and
// colour offsets).
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class PhotoView : public QWidget {
    Q_OBJECT
public:
    using DisplayFilter = std::function<void(QImage& visible)>;

    explicit PhotoView(QWidget* parent = nullptr);

    // Shows `image` fitted to the widget (a null image empties the view).
    void setImage(const QImage& image);
    // Replaces the picture keeping zoom and position (a redrawn preview).
    void replaceImage(const QImage& image);
    const QImage& image() const { return image_; }
    void clear() { setImage({}); }
    bool isEmpty() const { return image_.isNull(); }

    void setBackground(const QColor& colour);
    // Zoom in percent (100 = one photo pixel per screen pixel).
    double zoom() const { return scale_ * 100.0; }
    void setZoom(double percent, QPointF anchorInWidget = QPointF(-1, -1));
    void fitToWindow();
    bool isFitted() const { return fit_; }

    // The part of the photo on screen, in photo pixels.
    QRectF visibleImageRect() const;
    // Scrolls so that this photo point is in the middle of the widget.
    void centreOn(QPointF imagePoint);
    QPointF imageToWidget(QPointF p) const;
    QPointF widgetToImage(QPointF p) const;
    // Where the photo is drawn in the widget.
    QRectF imageRectInWidget() const;

    void setDisplayFilter(DisplayFilter filter);
    // Paints again (after the display filter's settings changed).
    void refresh() { update(); }

signals:
    // Zoom or position changed.
    void viewChanged();
    // A new picture was set.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Draws on top of the photo (the editor's crop frame); nothing here.
    virtual void paintOverlay(QPainter& painter);

private:
    double fitScale() const;
    void clampOffset();
    void scheduleCache();
    void rebuildCache();

    QImage image_;
    QColor background_{0x33, 0x33, 0x33};
    double scale_ = 1.0;
    bool fit_ = true;
    QPointF offset_; // widget position of the photo's top-left corner
    QImage scaled_;  // the whole photo at cacheScale_ (for zoom-outs)
    double cacheScale_ = 0;
    QTimer cacheTimer_;
    DisplayFilter filter_;
    bool panning_ = false;
    QPointF panStart_;
    QPointF offsetAtPan_;
};
