#include "platform/style_manager.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>

namespace plat {
namespace {

QPalette paletteFrom(const QString& sheet)
{
    QPalette p = QApplication::style()->standardPalette();
    const QRegularExpression entry(QStringLiteral("(\\w+)=(#[0-9a-fA-F]{6})"));
    const QString header = sheet.section(QLatin1Char('\n'), 0, 0);
    if (!header.contains(QLatin1String("palette:")))
        return p;
    for (auto it = entry.globalMatch(header); it.hasNext();) {
        const auto m = it.next();
        const QColor c(m.captured(2));
        const QString role = m.captured(1);
        if (role == QLatin1String("window")) {
            p.setColor(QPalette::Window, c);
            p.setColor(QPalette::Button, c);
        } else if (role == QLatin1String("base")) {
            p.setColor(QPalette::Base, c);
            p.setColor(QPalette::AlternateBase, c.lighter(130));
        } else if (role == QLatin1String("text")) {
            for (auto r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
                           QPalette::HighlightedText, QPalette::ToolTipText})
                p.setColor(r, c);
            p.setColor(QPalette::Disabled, QPalette::WindowText, c.darker(180));
            p.setColor(QPalette::Disabled, QPalette::Text, c.darker(180));
            p.setColor(QPalette::Disabled, QPalette::ButtonText, c.darker(180));
        } else if (role == QLatin1String("highlight")) {
            p.setColor(QPalette::Highlight, c);
        } else if (role == QLatin1String("tooltip")) {
            p.setColor(QPalette::ToolTipBase, c);
        }
    }
    return p;
}

} // namespace

bool StyleManager::TrySetStyle(const QString& name, bool showErrorDialog)
{
    QFile file(QStringLiteral(":/styles/%1.qss").arg(name.toLower()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (showErrorDialog)
            ShowMessage(QStringLiteral("Style '%1' not found").arg(name));
        return false;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(paletteFrom(sheet));
    qApp->setStyleSheet(sheet);
    return true;
}

} // namespace plat
