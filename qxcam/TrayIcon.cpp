#include "qxcam/TrayIcon.h"

#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
{
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::activate(const QIcon& icon, const QString& toolTip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!tray_)
        tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(icon);
    tray_->setToolTip(toolTip);
    tray_->show();
}

bool TrayIcon::available() const { return tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages(); }

bool TrayIcon::BalloonHint(const QString& title, const QString& text, Kind kind, int ms)
{
    shown.append({title, text, kind, ms});
    if (!available())
        return false;
    tray_->showMessage(title, text,
                       kind == Kind::Warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information, ms);
    return true;
}
