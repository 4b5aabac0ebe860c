#pragma once
// A photo on screen, in the editor, the watermark preview and the review
// window: fitted to the widget (and fitted again as the widget changes size)
// until the user zooms with the wheel, moved by dragging when it is larger
// than the widget. The picture is drawn from the image held and never changes
// the file: quarter turns and a grey preview change only what is shown, and
// an optional display filter adjusts only what is painted (the editor's
// contrast and colour offsets).
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class PhotoView : public QWidget {
    Q_OBJECT
public:
    using DisplayFilter = std::function<void(QImage& visible)>;

    // How the picture is drawn.
    enum class Presentation {
        // The photo itself, being edited or previewed (the default). Reduced,
        // the whole picture is scaled smooth once the zoom settles: scaling a
        // large photo at every wheel step would stall. Enlarged, every photo
        // pixel is a sharp square. Zoom up to 32 times.
        Editing,
        // A picture decoded for the screen (the review window): on a soft
        // shadow, with room for it when fitted, smooth at every zoom and,
        // being small, scaled whole at once. Zoom up to 8 times the photo's
        // own pixels.
        Viewing,
    };

    explicit PhotoView(QWidget* parent = nullptr);

    void setPresentation(Presentation presentation);
    void setBackground(const QColor& colour);

    // ---- The picture ----
    // A new picture, fitted, with automatic fitting on (a null image empties
    // the view). `originalSize` is the photo's own size when the picture was
    // read smaller, so that fitting never shows it larger than its own pixels.
    void setImage(const QImage& image, QSize originalSize = {});
    // Replaces the picture keeping zoom and position (a redrawn preview).
    void replaceImage(const QImage& image);
    // The same photo read with more pixels (upright): replaces the picture
    // without moving what is on screen.
    void setDetail(const QImage& upright);
    void clear() { setImage({}); }
    bool isEmpty() const { return image_.isNull(); }
    // A text in the middle of the view while it holds no picture (a photo
    // that cannot be shown); any picture set, or clear(), takes it away.
    void setMessage(const QString& text);
    const QString& message() const { return message_; }
    // The picture held, turned as the user turned it.
    const QImage& image() const { return image_; }
    // The picture as it is shown: turned, and grey while the grey preview is on.
    const QImage& shownImage() const { return shown_; }
    // The photo's own size, upright (not turned by the user).
    QSize originalUprightSize() const { return quarterTurns_ % 2 ? originalSize_.transposed() : originalSize_; }

    // Quarter turns of the picture (positive: clockwise), then fit.
    void rotate(int quarterTurnsClockwise);
    // Quarter turns given since the picture was set (0..3, clockwise).
    int quarterTurns() const { return quarterTurns_; }
    // Grey preview (ITU-R BT.601 luma) on or off; off shows the colours again.
    void setGrey(bool on);
    bool grey() const { return grey_; }

    // ---- Zoom and position ----
    // Screen pixels per picture pixel.
    double zoom() const { return scale_; }
    // Zooms keeping the picture point under `anchor` (the middle by default)
    // where it is; automatic fitting goes off.
    void setZoom(double zoom, QPointF anchor = QPointF(-1, -1));
    void zoomBy(double factor, QPointF anchor);
    // Whole picture in view, centred, with automatic fitting on.
    void fitToWindow();
    // Fit again whenever the view changes size.
    void setAutoFit(bool on) { autoFit_ = on; }
    bool autoFit() const { return autoFit_; }

    // The part of the picture on screen, in picture pixels.
    QRectF visibleImageRect() const;
    // Scrolls so that this picture point is in the middle of the widget.
    void centreOn(QPointF imagePoint);
    QPointF imageToWidget(QPointF p) const;
    QPointF widgetToImage(QPointF p) const;
    // Where the picture is drawn in the widget.
    QRectF imageRectInWidget() const;

    void setDisplayFilter(DisplayFilter filter);
    // Paints again (after the display filter's settings changed).
    void refresh() { update(); }

signals:
    // Zoom or position changed.
    void viewChanged();
    // A new picture was set.
    void imageChanged();
    // A single click (a press and release without moving the picture).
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
    // Draws on top of the picture (the editor's crop frame); nothing here.
    virtual void paintOverlay(QPainter& painter);

private:
    int margin() const;
    double fittedZoom() const;
    double maxZoom() const;
    void fit();
    void zoomTo(double zoom, QPointF anchor);
    void keepInView();
    void rebuildShown();
    void scheduleScaling();
    void scaleWhole();
    void paintPicture(QPainter& painter);

    Presentation presentation_ = Presentation::Editing;
    QImage image_;         // upright, turned by the user
    QImage shown_;         // image_ or its grey copy
    QString message_;      // shown while there is no picture
    QSize originalSize_;   // of the photo, turned like image_
    bool grey_ = false;
    int quarterTurns_ = 0;
    bool detailAsked_ = false;
    bool announcePaint_ = false;
    QColor background_{0x33, 0x33, 0x33};
    double scale_ = 1.0;
    bool autoFit_ = true;
    QPointF offset_;       // widget position of the picture's top-left corner
    QPixmap scaled_;       // the whole shown picture at one zoom's size
    QTimer scaleTimer_;    // Editing: scales the whole picture once the zoom settles
    DisplayFilter filter_;
    QPoint pressAt_;
    QPointF pressOffset_;
    bool dragging_ = false;
    bool moved_ = false;
    bool grabbed_ = false; // the press showed the closed hand
};

// A grey copy of `picture` (ITU-R BT.601 luma, as the histograms count grey).
QImage greyCopy(const QImage& picture);
