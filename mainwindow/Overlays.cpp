#include "mainwindow/Overlays.h"

#include "platform/file_kinds.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace overlays {

namespace {

constexpr int kCornerInset = 20; // sidecar and location badges: from the right edge
constexpr int kTopInset = 5;
constexpr int kTypeBadgeLeft = 5;
constexpr int kTypeBadgeRise = 17; // from the bottom edge
constexpr int kFirstStarLeft = 10;
constexpr int kStarStep = 20;
constexpr int kBandTop = 30; // band from H - 30 ...
constexpr int kBandBottom = 20; // ... to H - 20

Item picture(Picture p, int x, int y) { return Item{Item::Kind::Picture, p, QRect(x, y, 0, 0), {}}; }

} // namespace

QString resourceName(Picture picture)
{
    switch (picture) {
    case Picture::Estrella: return QStringLiteral("ESTRELLA");
    case Picture::Xmp: return QStringLiteral("XMP");
    case Picture::Gps: return QStringLiteral("GPS");
    case Picture::Raw: return QStringLiteral("RAW");
    case Picture::Psd: return QStringLiteral("PSD");
    case Picture::Tif: return QStringLiteral("TIF");
    }
    return {};
}

std::optional<Picture> typeBadge(const QString& path)
{
    switch (plat::fileKind(path)) {
    case plat::FileKind::Jpeg:
        return std::nullopt;
    case plat::FileKind::Psd:
        return Picture::Psd;
    case plat::FileKind::Tiff:
        return Picture::Tif;
    case plat::FileKind::Raw:
    case plat::FileKind::Other:
        break;
    }
    // Whatever else the grid lists is a camera format.
    return Picture::Raw;
}

std::vector<Item> plan(const Input& in)
{
    const int left = in.cell.left();
    const int top = in.cell.top();
    const int w = in.cell.width();
    const int h = in.cell.height();

    std::vector<Item> items;
    if (in.hasXmp)
        items.push_back(picture(Picture::Xmp, left + w - kCornerInset, top + kTopInset));
    if (const auto badge = typeBadge(in.path))
        items.push_back(picture(*badge, left + kTypeBadgeLeft, top + h - kTypeBadgeRise));
    // Drawn after the sidecar badge, in the same place.
    if (in.hasGps)
        items.push_back(picture(Picture::Gps, left + w - kCornerInset, top + kTopInset));
    if (in.puntos >= 1 && in.puntos <= 5)
        for (int k = 0; k < in.puntos; ++k)
            items.push_back(picture(Picture::Estrella, left + kFirstStarLeft + kStarStep * k, top + kTopInset));
    if (in.bandColor && in.bandColor->isValid())
        items.push_back(Item{Item::Kind::Band, Picture::Estrella,
                             QRect(left, top + h - kBandTop, w, kBandTop - kBandBottom),
                             *in.bandColor});
    return items;
}

void paintOverlays(QPainter& painter, const std::vector<Item>& items)
{
    // Loaded on first use and kept: the same few small pictures are painted
    // on every visible thumbnail at every repaint.
    static QHash<int, QPixmap> pictures;
    for (const Item& item : items) {
        if (item.kind == Item::Kind::Band) {
            painter.setPen(Qt::black);
            painter.setBrush(QBrush(item.color, Qt::SolidPattern));
            // Outline and fill together cover exactly the band's pixels.
            painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
            continue;
        }
        auto it = pictures.find(int(item.picture));
        if (it == pictures.end())
            it = pictures.insert(int(item.picture),
                                 QPixmap(QStringLiteral(":/images/") + resourceName(item.picture) + QStringLiteral(".png")));
        painter.drawPixmap(item.rect.topLeft(), *it);
    }
}

} // namespace overlays
