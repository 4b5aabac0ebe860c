#pragma once
// A window that belongs to another window without being its child widget: it
// stays above that window (the window manager keeps it there) and answers
// while that window is modal, yet each keeps its own lifetime.
class QWidget;

namespace plat {

// Ties `window` to the window of `owner` until it is tied to another.
void setOwnerWindow(QWidget* window, QWidget* owner);

} // namespace plat
