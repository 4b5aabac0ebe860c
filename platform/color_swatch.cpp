#include "platform/color_swatch.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace plat {
namespace {

constexpr const char* kSwatchColorProperty = "plat_swatch_color";
constexpr int kItemColorRole = Qt::UserRole + 0x5C;

QPixmap framedSquare(QSize size, const QColor& color)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return pixmap;
}

} // namespace

void paintSwatch(QLabel* label, const QColor& color)
{
    if (!label)
        return;
    // Fixed-size swatches report their size before they were ever laid out.
    QSize size = label->size();
    if (label->minimumSize() == label->maximumSize() && !label->minimumSize().isEmpty())
        size = label->minimumSize();
    label->setPixmap(framedSquare(size, color));
    label->setProperty(kSwatchColorProperty, color);
}

QColor swatchColor(const QLabel* label)
{
    return label ? label->property(kSwatchColorProperty).value<QColor>() : QColor();
}

void addColorItem(QComboBox* box, const QString& text, const QColor& color)
{
    if (!box)
        return;
    box->addItem(text);
    setItemColor(box, box->count() - 1, color);
}

void setItemColor(QComboBox* box, int index, const QColor& color)
{
    if (!box || index < 0 || index >= box->count())
        return;
    const QSize icon = box->iconSize();
    box->setItemIcon(index, QIcon(framedSquare(QSize(icon.width() + icon.width() / 2, icon.height()), color)));
    box->setItemData(index, color, kItemColorRole);
}

QColor itemColor(const QComboBox* box, int index)
{
    if (!box || index < 0 || index >= box->count())
        return {};
    return box->itemData(index, kItemColorRole).value<QColor>();
}

} // namespace plat
