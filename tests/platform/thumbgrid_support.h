#pragma once
// Helpers for driving a ThumbnailGrid in tests: a recording decoder, bounded
// waits on the event loop and synthetic input.
#include "platform/thumbgrid/thumbnail_grid.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>

#include <functional>
#include <memory>

namespace thumbgrid_test {

constexpr int kWaitMs = 5000;

inline bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs)
{
    return testing_support::waitUntil(done, ms);
}

// Lets queued signals and posted layouts run.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A decoder that paints a flat picture of the box and remembers every path it
// was asked for; optionally each call waits for a permit first.
class RecordingDecoder {
public:
    explicit RecordingDecoder(bool gated = false) : state_(std::make_shared<State>()) { state_->gated = gated; }

    plat::ThumbnailGrid::Decoder decoder() const
    {
        auto s = state_;
        return [s](const QString& path, QSize box) {
            {
                QMutexLocker lock(&s->mutex);
                s->calls.append(path);
            }
            s->entered.release();
            if (s->gated)
                s->gate.acquire();
            QImage img(box.width() / 2, box.height() / 2, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            return img;
        };
    }
    QStringList calls() const
    {
        QMutexLocker lock(&state_->mutex);
        return state_->calls;
    }
    int callCount(const QString& path) const { return int(calls().count(path)); }
    // Waits (bounded) until a decode has started, running the event loop meanwhile.
    bool waitEntered(int ms = kWaitMs)
    {
        return waitUntil([&] { return state_->entered.tryAcquire(1, 5); }, ms);
    }
    void open(int permits = 1000000) { state_->gate.release(permits); }

private:
    struct State {
        QMutex mutex;
        QStringList calls;
        QSemaphore gate;
        QSemaphore entered;
        bool gated = false;
    };
    std::shared_ptr<State> state_;
};

inline void click(plat::ThumbnailGrid& grid, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* vp = grid.viewport();
    const QPointF global = vp->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, button, button, mods);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton, mods);
    QApplication::sendEvent(vp, &release);
}

inline void doubleClick(plat::ThumbnailGrid& grid, QPoint pos)
{
    QWidget* vp = grid.viewport();
    const QPointF global = vp->mapToGlobal(QPointF(pos));
    click(grid, pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(vp, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

inline void pressKey(QWidget& w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&w, &release);
}

} // namespace thumbgrid_test
