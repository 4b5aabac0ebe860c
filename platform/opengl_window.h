#pragma once
// Windows that will hold a widget drawn through OpenGL (a web browser).
//
// Qt draws a window either from memory or through OpenGL, and chooses when
// the window is first made. When such a widget enters a window already on
// screen, Qt replaces the window's native window with a new one, and the new
// one loses what the old one had: its modality, its maximised state, the
// windows tied to it and its place in the stacking order.
//
// A window drawn through OpenGL is composed whole at every repaint, however
// small: with a software renderer a window that repaints often (a photo
// viewer stepping through photos) pays twice for each step. OpenGlPlace keeps
// such widgets in a window of their own inside the window that shows them.
#include <QWidget>

namespace plat {

// Makes `window` (the window of the widget given) ready to be drawn through
// OpenGL from its next showing, so that an OpenGL widget can enter it later
// without its native window being replaced. Call it before the window is
// shown. True when the window is ready; false when it is on screen already
// or OpenGL cannot be used here (the window is left as it was).
bool prepareForOpenGlWidgets(QWidget* window);

// A place in a window for OpenGL widgets: a window of its own, ready for
// them, shown inside this widget and filling it. Widgets put in content()
// are drawn there; the window around it stays drawn from memory and keeps
// its native window. Keys typed in content() reach content()'s window, not
// the one around it.
class OpenGlPlace final : public QWidget {
public:
    explicit OpenGlPlace(QWidget* parent);
    ~OpenGlPlace() override;

    // The inner window's widget: the parent for the OpenGL widgets.
    QWidget* content() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
};

} // namespace plat
