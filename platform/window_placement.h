#pragma once
// Where the program puts its windows itself: every placement goes through
// here, so that each window stays inside the available area of its screen
// (the screen less its panels and docks), with its title bar and close
// button in reach, however small the screen or wherever the window beside
// which it opens may be.
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace plat {

// `frame` moved into `area`; a frame larger than the area is first cut to
// its size. An empty area leaves the frame as it is.
QRect fitInside(const QRect& frame, const QRect& area);

// The available area of the screen that holds `point`, else of the screen
// nearest to it; empty when there is no screen.
QRect availableAreaAt(const QPoint& point);

// Puts the window's frame with its top left corner at `topLeft` (global
// coordinates), moved as little as needed to lie inside the available area
// of that point's screen. Its size stays: one larger than the area gets its
// top left corner there (a tool window that toggles between two widths
// keeps them).
void placeWindow(QWidget* window, const QPoint& topLeft);

// Places the window again where it is (after it grew).
void keepWindowInside(QWidget* window);

// Centres the window on the available area of the screen of `onScreenOf`
// (the window's own when null), made smaller when it does not fit there, as
// far as its minimum size allows.
void centreWindow(QWidget* window, const QWidget* onScreenOf = nullptr);

// Makes a window larger than the available area of its screen (its parent's
// for one not yet shown) small enough to fit, and leaves its position to the
// toolkit, which centres a dialog over its parent within the screen.
void limitWindowSize(QWidget* window);

// Fixes the window's size at `size`, or smaller where the available area of
// its screen (its parent's for one not yet shown) leaves less room, frame
// included, as far as its layout's minimum allows: a window laid out at a
// fixed height still fits on a short screen.
void fixWindowSize(QWidget* window, const QSize& size);

// Fits the window's frame as the window system reports it (title bar,
// borders and resize handle included) into the available area of its
// screen: made smaller as far as its minimum and its layout allow (a window
// fixed at a size is fixed again at the smaller one), then moved inside.
// True when the frame was known (the window system has framed the window);
// a window that is maximised, full screen, frameless or a pop-up is left
// as it is.
bool fitFrameToScreen(QWidget* window);

// From now on (until called with false), every window the application shows
// has its frame fitted to the screen as soon as the window manager has
// framed it, which is the first moment its real frame is known: the room a
// frame takes differs from one window manager, and one kind of window, to
// another, so the size a window was given before it was shown can still
// leave a few pixels of it off the screen. A window that later grows larger
// than the screen (its minimum grew) is made smaller again. Where it goes
// afterwards is the user's: a window dragged partly off the screen stays.
void keepWindowFramesOnScreen(bool keep = true);

} // namespace plat
