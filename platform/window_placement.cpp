#include "platform/window_placement.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <vector>

namespace plat {
namespace {

// The frame around a window that has been on screen; nothing (0 x 0) before.
QSize ownMargins(const QWidget* window)
{
    const QSize margins = window->frameGeometry().size() - window->size();
    return margins.width() > 0 || margins.height() > 0 ? margins.expandedTo(QSize(0, 0)) : QSize(0, 0);
}

// The room the window system's frame takes around the window's contents.
// It is known once the window has been on screen; before that, the frame
// of its parent's window (or of any window on screen) is the best guess.
QSize frameMargins(const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QSize(0, 0);
    const QSize own = ownMargins(window);
    if (own != QSize(0, 0))
        return own;
    if (const QWidget* parent = window->parentWidget(); parent && parent->window()->isVisible())
        return ownMargins(parent->window());
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if (other != window && other->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && ownMargins(other) != QSize(0, 0))
            return ownMargins(other);
    }
    return QSize(0, 0);
}

QSize frameSize(const QWidget* window) { return window->size() + frameMargins(window); }

const QScreen* screenOf(const QWidget* window)
{
    // A window not shown yet opens on its parent's screen.
    if (!window->isVisible() && window->parentWidget())
        return window->parentWidget()->window()->screen();
    return window->screen();
}

// Cuts the window down to `room` (frame included) as far as its minimum size allows.
void shrinkTo(QWidget* window, const QSize& room)
{
    const QSize frame = frameSize(window);
    if (frame.width() <= room.width() && frame.height() <= room.height())
        return;
    const QSize contents = (frame.boundedTo(room) - frameMargins(window)).expandedTo(window->minimumSize());
    window->resize(contents);
}

void placeIn(QWidget* window, const QPoint& topLeft, const QRect& area)
{
    window->move(fitInside(QRect(topLeft, frameSize(window)), area).topLeft());
}

// A window whose frame the window manager draws and whose place is ours to
// keep on the screen: not a pop-up, a tool tip or a splash, not frameless,
// not maximised, full screen or minimised (those are the window manager's).
bool framedWindowKind(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool)
        return false;
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Whether the window system has put its frame around the window yet (before
// that the frame is the window itself).
bool frameKnown(const QWidget* window) { return window->isVisible() && window->frameGeometry().size() != window->size(); }

QRect screenAreaOf(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Watches the windows the application shows until the window manager has
// framed them, then fits each frame once; later, only a window grown larger
// than its screen is fitted again.
class FrameKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize
            && type != QEvent::Paint && type != QEvent::WindowActivate)
            return false;
        if (fitting_ || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (type == QEvent::Hide) {
            forget(window);
            return false;
        }
        if (type == QEvent::Show && framedWindowKind(window) && !isWaiting(window))
            waiting_.emplace_back(window);
        if (isWaiting(window)) {
            if (!framedWindowKind(window)) {
                forget(window);
            } else if (frameKnown(window)) {
                forget(window);
                fit(window);
            }
        } else if (type == QEvent::Resize && framedWindowKind(window) && frameKnown(window)) {
            const QSize frame = window->frameGeometry().size();
            const QSize room = screenAreaOf(window).size();
            if (!room.isEmpty() && (frame.width() > room.width() || frame.height() > room.height()))
                fit(window);
        }
        return false;
    }

private:
    bool isWaiting(const QWidget* window) const
    {
        return std::any_of(waiting_.begin(), waiting_.end(), [window](const QPointer<QWidget>& w) { return w == window; });
    }

    void forget(const QWidget* window)
    {
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                      [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; }),
                       waiting_.end());
    }

    void fit(QWidget* window)
    {
        // The resize and move below come back here as events.
        fitting_ = true;
        fitFrameToScreen(window);
        fitting_ = false;
    }

    std::vector<QPointer<QWidget>> waiting_;
    bool fitting_ = false;
};

QPointer<FrameKeeper>& frameKeeper()
{
    static QPointer<FrameKeeper> keeper;
    return keeper;
}

} // namespace

QRect fitInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (fitted.right() > area.right())
        fitted.moveRight(area.right());
    if (fitted.bottom() > area.bottom())
        fitted.moveBottom(area.bottom());
    if (fitted.left() < area.left())
        fitted.moveLeft(area.left());
    if (fitted.top() < area.top())
        fitted.moveTop(area.top());
    return fitted;
}

QRect availableAreaAt(const QPoint& point)
{
    if (const QScreen* screen = QApplication::screenAt(point))
        return screen->availableGeometry();
    // Off every screen: the nearest one.
    const QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = point.x() < g.left() ? g.left() - point.x() : point.x() > g.right() ? point.x() - g.right() : 0;
        const qint64 dy = point.y() < g.top() ? g.top() - point.y() : point.y() > g.bottom() ? point.y() - g.bottom() : 0;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest ? nearest->availableGeometry() : QRect();
}

void placeWindow(QWidget* window, const QPoint& topLeft)
{
    if (window)
        placeIn(window, topLeft, availableAreaAt(topLeft));
}

void centreWindow(QWidget* window, const QWidget* onScreenOf)
{
    if (!window)
        return;
    const QScreen* screen = onScreenOf ? onScreenOf->window()->screen() : screenOf(window);
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty())
        return;
    shrinkTo(window, area.size());
    const QSize frame = frameSize(window);
    placeIn(window, QPoint(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2),
            area);
}

void keepWindowInside(QWidget* window)
{
    if (window)
        placeWindow(window, window->frameGeometry().topLeft());
}

void limitWindowSize(QWidget* window)
{
    if (!window)
        return;
    if (const QScreen* screen = screenOf(window))
        shrinkTo(window, screen->availableGeometry().size());
}

void fixWindowSize(QWidget* window, const QSize& size)
{
    if (!window)
        return;
    QSize fitted = size;
    if (const QScreen* screen = screenOf(window))
        fitted = fitted.boundedTo(screen->availableGeometry().size() - frameMargins(window));
    window->setFixedSize(fitted.expandedTo(window->minimumSizeHint()));
}

bool fitFrameToScreen(QWidget* window)
{
    if (!framedWindowKind(window) || !frameKnown(window))
        return false;
    const QRect area = screenAreaOf(window);
    const QRect frame = window->frameGeometry();
    if (area.isEmpty() || area.contains(frame))
        return true;
    const QSize margins = frame.size() - window->size();
    const QSize room = area.size() - margins;
    if (window->width() > room.width() || window->height() > room.height()) {
        // Never below what the layout needs, nor below a minimum of the
        // window's own (a window fixed at a size has none besides its layout's).
        const bool fixed = window->minimumSize() == window->maximumSize();
        QSize least = window->minimumSizeHint().expandedTo(QSize(0, 0));
        if (!fixed)
            least = least.expandedTo(window->minimumSize());
        const QSize fitted = window->size().boundedTo(room).expandedTo(least);
        if (fitted != window->size()) {
            if (fixed)
                window->setFixedSize(fitted);
            else
                window->resize(fitted);
        }
    }
    const QPoint to = fitInside(QRect(frame.topLeft(), window->size() + margins), area).topLeft();
    if (to != frame.topLeft())
        window->move(to);
    return true;
}

void keepWindowFramesOnScreen(bool keep)
{
    QPointer<FrameKeeper>& keeper = frameKeeper();
    if (keep && !keeper && qApp) {
        keeper = new FrameKeeper(qApp);
        qApp->installEventFilter(keeper);
    } else if (!keep && keeper) {
        delete keeper.data();
    }
}

} // namespace plat
