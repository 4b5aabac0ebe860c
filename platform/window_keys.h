#pragma once
// The keys of one window, wherever its focus is. While the window is on
// screen every key pressed in it reaches the handler before the widget with
// the focus, also in widgets made after this object (an embedded browser
// makes its input widget only when it first shows a page) and in widgets
// that keep their keys to themselves. Keys typed in other windows, the
// dialogs this window opens among them, are not seen.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace plat {

class WindowKeys final : public QObject {
public:
    // True when the handler used the key (the widget with the focus never gets
    // it). A key it does not use may come by again, once for each parent.
    using Handler = std::function<bool(const QKeyEvent& key)>;

    WindowKeys(QWidget* window, Handler handler);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen(bool on);

    QPointer<QWidget> window_;
    Handler handler_;
    bool listening_ = false;
};

} // namespace plat
