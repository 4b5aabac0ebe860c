#pragma once
// Windows that will hold a widget drawn through OpenGL (a web browser).
//
// Qt draws a window either from memory or through OpenGL, and chooses when
// the window is first made. When such a widget enters a window already on
// screen, Qt replaces the window's native window with a new one, and the new
// one loses what the old one had: its modality, its maximised state, the
// windows tied to it and its place in the stacking order.
class QWidget;

namespace plat {

// Makes `window` (the window of the widget given) ready to be drawn through
// OpenGL from its next showing, so that an OpenGL widget can enter it later
// without its native window being replaced. Call it before the window is
// shown. True when the window is ready; false when it is on screen already
// or OpenGL cannot be used here (the window is left as it was).
bool prepareForOpenGlWidgets(QWidget* window);

} // namespace plat
