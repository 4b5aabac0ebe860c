#pragma once
// The editor's photo view: zoom and move as any photo view, plus a crop tool
// with an optional locked aspect ratio (width / height) whose frame shows
// thirds guides. Enter or a double click crops the view's picture to the
// frame (a step that can be undone); Escape drops the frame.
#include "tools/common/PhotoView.h"

#include <QRectF>

class EditorView : public PhotoView {
    Q_OBJECT
public:
    enum class Interaction { Zoom, Crop };

    explicit EditorView(QWidget* parent = nullptr);

    void setInteraction(Interaction mode);
    Interaction interaction() const { return mode_; }
    // -1 or any value <= 0: no lock.
    void setLockedRatio(double ratio) { ratio_ = ratio; }
    double lockedRatio() const { return ratio_; }
    // The crop frame in photo pixels (empty when none).
    QRectF cropRect() const { return crop_; }
    void setCropRect(const QRectF& rect);
    void clearCrop();

signals:
    // The user asked to crop to the frame.
    void cropRequested(const QRect& imageRect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintOverlay(QPainter& painter) override;

private:
    QRectF frameFrom(QPointF a, QPointF b) const;
    void requestCrop();

    Interaction mode_ = Interaction::Zoom;
    double ratio_ = -1;
    QRectF crop_;
    QPointF anchor_;
    bool dragging_ = false;
};
