#include "mainwindow/ImpresionFotos.h"

#include "platform/thread_pools.h"
#include "platform/thumbgrid/thumbnail_decoder.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

namespace ImpresionFotos {

int PintaPaginas(QPagedPaintDevice* device, const QStringList& fotos, const Cargador& cargador)
{
    if (!device || fotos.isEmpty())
        return 0;
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const Cargador carga = cargador ? cargador : Cargador(&plat::loadThumbnail);

    const QRect page = painter.viewport();
    QFont font = painter.font();
    font.setPixelSize(qMax(8, page.height() / 60));
    painter.setFont(font);
    const int textHeight = painter.fontMetrics().height() * 2;
    const QRect area(page.left(), page.top(), page.width(), qMax(1, page.height() - textHeight));
    QSize box = area.size();
    if (qMax(box.width(), box.height()) > kLadoMaximo)
        box.scale(kLadoMaximo, kLadoMaximo, Qt::KeepAspectRatio);

    // A few photos at a time: all cores decode, and memory holds only a handful.
    const int batch = qMax(1, plat::decodePool().maxThreadCount());
    int pages = 0;
    for (qsizetype first = 0; first < fotos.size(); first += batch) {
        const QStringList part = fotos.mid(first, batch);
        const QList<QImage> images = QtConcurrent::blockingMapped<QList<QImage>>(
            &plat::decodePool(), part, [&carga, box](const QString& path) { return carga(path, box); });
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (pages > 0 && !device->newPage())
                return pages;
            const QImage& image = images.at(i);
            if (!image.isNull()) {
                const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
                const QRect target(area.left() + (area.width() - fitted.width()) / 2,
                                   area.top() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, image);
            }
            painter.setPen(Qt::black);
            painter.drawText(QRect(page.left(), area.bottom() + 1, page.width(), textHeight), Qt::AlignCenter,
                             QFileInfo(part.at(i)).fileName());
            ++pages;
        }
    }
    painter.end();
    return pages;
}

} // namespace ImpresionFotos
