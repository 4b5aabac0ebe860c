#pragma once
// The tray icon and its balloons. Every balloon asked for is kept in
// `shown` (the newest last); where the desktop has no tray the window shows
// the text itself (see TForm2::Globo).
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Kind { Information, Warning };
    struct Balloon {
        QString title;
        QString text;
        Kind kind;
        int ms;
    };

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows the icon (where there is a tray).
    void activate(const QIcon& icon, const QString& toolTip);
    bool available() const;
    // Replaces any balloon on screen; false when there is no tray to show it.
    bool BalloonHint(const QString& title, const QString& text, Kind kind, int ms);

    QList<Balloon> shown;

private:
    QSystemTrayIcon* tray_ = nullptr;
};
