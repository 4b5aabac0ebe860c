#pragma once
// The review window's picture: shown fitted on a dark background with a soft
// shadow, zoomed with the wheel, moved by dragging, turned and shown in grey
// for a moment. Nothing here touches the file.
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

namespace review {

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    // A new picture; `originalSize` is the photo's own size, so that fitting
    // never shows it larger than its own pixels. Fits it.
    void setPicture(const QImage& picture, QSize originalSize = {});
    void clearPicture();
    bool hasPicture() const { return !source_.isNull(); }
    // The picture as it is shown: turned, and grey while the grey preview is on.
    const QImage& shownPicture() const { return shown_; }

    // Whole picture in view, centred.
    void fit();
    // Fit again whenever the view changes size.
    void setAutoFit(bool on) { autoFit_ = on; }
    bool autoFit() const { return autoFit_; }
    // Screen pixels per picture pixel.
    double zoom() const { return zoom_; }
    void zoomBy(double factor, QPointF anchor);

    // The same photo read with more pixels (upright): replaces the picture
    // without moving what is on screen.
    void setDetail(const QImage& upright);
    // The photo's own size, upright (not turned by the user).
    QSize originalUprightSize() const { return quarterTurns_ % 2 ? originalSize_.transposed() : originalSize_; }

    // Quarter turns of the picture (positive: clockwise), then fit.
    void rotate(int quarterTurnsClockwise);
    // Grey preview (ITU-R BT.601 luma) on or off; off shows the colours again.
    void setGrey(bool on);
    bool grey() const { return grey_; }
    // Quarter turns given since the picture was set (0..3, clockwise).
    int quarterTurns() const { return quarterTurns_; }

    void setBackground(const QColor& colour);

signals:
    // A single click (the window turns automatic fitting off).
    void clicked();
    void doubleClicked();
    // A picture was painted on screen (once per new picture).
    void picturePainted();
    // The user zoomed past the picture's own pixels while the photo has more:
    // a sharper picture (setDetail) would show them. Once per picture.
    void detailWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void rebuildShown();
    double maxZoom() const;
    void keepInView();

    QImage source_;        // upright, turned by the user
    QImage shown_;         // source_ or its grey copy
    QSize originalSize_;   // of the photo, turned like source_
    QPixmap scaled_;       // shown_ at the current zoom, when that is small enough to keep
    bool grey_ = false;
    int quarterTurns_ = 0;
    bool autoFit_ = true;
    bool announcePaint_ = false;
    bool detailAsked_ = false;
    double zoom_ = 1.0;
    QPointF offset_;       // where the picture's top-left corner is drawn
    QColor background_{0x33, 0x33, 0x33};
    QPoint pressAt_;
    QPointF pressOffset_;
    bool dragging_ = false;
    bool moved_ = false;
};

// A grey copy of `picture` (ITU-R BT.601 luma, as the histograms count grey).
QImage greyCopy(const QImage& picture);

} // namespace review
