#pragma once
// The whole photo in small, with the part the main view shows framed; a
// click or a drag moves the main view there.
#include <QImage>
#include <QWidget>

class PhotoView;

class NavigatorView : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(QWidget* parent = nullptr);

    // Follows `view` (its picture, zoom and position); nullptr unbinds.
    void bind(PhotoView* view);
    PhotoView* boundView() const { return view_; }
    void clear();
    // The visible part of the main view, in this widget's coordinates.
    QRectF frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QRectF pictureRect() const;
    void moveViewTo(QPointF at);

    PhotoView* view_ = nullptr;
    QImage small_;
};
