#include "platform/thumbgrid/thumbnail_cell.h"

#include "platform/thumbgrid/image_fit.h"
#include "platform/thumbgrid/thumb_geometry.h"

#include <QFontMetrics>
#include <QPainter>

namespace plat::thumbs {

namespace {

QRect centred(QSize size, const QRect& area)
{
    return QRect(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

} // namespace

QRect paintCellPicture(QPainter& painter, const QRect& area, const CellContent& content, const CellLook& look)
{
    switch (content.state) {
    case PictureState::Ready: {
        const qreal dpr = content.picture.devicePixelRatio();
        const QSize logical = (QSizeF(content.picture.size()) / dpr).toSize();
        // A picture decoded for a bigger box (size just reduced) is scaled down.
        const QRect pictureRect = centred(fittedSize(logical, area.size()), area);
        if (pictureRect.size() != logical)
            painter.setRenderHint(QPainter::SmoothPixmapTransform, look.scaling == Qt::SmoothTransformation);
        painter.drawImage(pictureRect, content.picture);
        return pictureRect;
    }
    case PictureState::Failed: {
        const int side = std::max(16, std::min(area.width(), area.height()) * 3 / 5);
        const QRect pictureRect = centred(QSize(side, side), area);
        painter.fillRect(pictureRect, look.placeholder);
        painter.setPen(look.placeholderFrame);
        painter.drawRect(pictureRect.adjusted(0, 0, -1, -1));
        painter.setPen(look.text);
        painter.drawText(pictureRect, Qt::AlignCenter, content.placeholderText);
        return pictureRect;
    }
    case PictureState::Loading:
        break;
    }
    return area;
}

QRect paintCell(QPainter& painter, const QRect& cell, const CellContent& content, const CellLook& look)
{
    if (content.selected)
        painter.fillRect(cell, look.selectedBackground);
    if (content.current) {
        painter.setPen(look.currentFrame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }

    const int lines = content.info ? 2 : 1;
    const QRect pictureRect = paintCellPicture(painter, pictureArea(cell, lines), content, look);

    painter.setPen(look.text);
    const QFont font = painter.font();
    const auto paintLine = [&](int line, const QString& text, bool shrink) {
        const QRect strip = textStrip(cell, line, lines);
        const int room = strip.width() - 4;
        painter.fillRect(strip, look.textBackground);
        QFont lineFont = font;
        if (shrink && font.pointSizeF() > 0) {
            for (qreal size = font.pointSizeF(); size >= font.pointSizeF() * 0.7;
                 size -= 0.5) {
                lineFont.setPointSizeF(size);
                if (QFontMetrics(lineFont).horizontalAdvance(text) <= room)
                    break;
            }
        }
        painter.setFont(lineFont);
        painter.drawText(strip.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                         QFontMetrics(lineFont).elidedText(text, Qt::ElideMiddle, room));
        painter.setFont(font);
    };
    paintLine(0, content.caption, look.shrinkCaption);
    if (content.info)
        paintLine(1, *content.info, false);
    return pictureRect;
}

} // namespace plat::thumbs
