#include "platform/thumbgrid/checkable_thumbnail_grid.h"

#include "platform/folder_watcher.h"
#include "platform/thumbgrid/thumb_geometry.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <utility>

namespace plat {

namespace {

constexpr int kTimeLineHeight = 15;
constexpr int kTimeLines = 2;

QRect nameStrip(const QRect& cell) { return QRect(cell.left(), cell.top(), cell.width(), thumbs::kTextStripHeight); }

QRect timeStrip(const QRect& cell)
{
    const int h = kTimeLineHeight * kTimeLines + 4;
    return QRect(cell.left(), cell.bottom() - h + 1, cell.width(), h);
}

} // namespace

CheckableThumbnailGrid::CheckableThumbnailGrid(QWidget* parent)
    : ThumbnailGrid(parent)
{
}

void CheckableThumbnailGrid::watchFolder(const QString& folder)
{
    queued_.clear();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (watcher_)
            watcher_->stop();
        return;
    }
    if (!watcher_) {
        watcher_ = new FolderWatcher(this);
        connect(watcher_, &FolderWatcher::fileAdded, this,
                [this](const QString& path) { queueChange({FolderChange::Added, path, {}}); });
        connect(watcher_, &FolderWatcher::fileRemoved, this,
                [this](const QString& path) { queueChange({FolderChange::Removed, path, {}}); });
        connect(watcher_, &FolderWatcher::fileModified, this,
                [this](const QString& path) { queueChange({FolderChange::Modified, path, {}}); });
        connect(watcher_, &FolderWatcher::fileRenamed, this, [this](const QString& oldPath, const QString& newPath) {
            queueChange({FolderChange::RenamedNew, newPath, oldPath});
        });
    }
    watcher_->setFileTypeMask(FolderWatcher::splitMask(fileTypesMask()));
    watcher_->setFolder(folder);
}

void CheckableThumbnailGrid::queueChange(const FolderEvent& event)
{
    // A burst of events (a card being copied) is followed in one go.
    if (queued_.isEmpty())
        QTimer::singleShot(0, this, &CheckableThumbnailGrid::applyQueued);
    queued_.append(event);
}

void CheckableThumbnailGrid::applyQueued()
{
    const QList<FolderEvent> events = std::exchange(queued_, {});
    if (events.isEmpty())
        return;
    applyFolderChanges(events);
    // Ticks follow their files: a renamed photo keeps it, a removed one takes it along.
    bool ticksChanged = false;
    for (const FolderEvent& e : events) {
        if (e.change == FolderChange::RenamedNew && !e.oldPath.isEmpty() && checked_.remove(e.oldPath)) {
            checked_.insert(e.path);
            ticksChanged = true;
        }
    }
    for (auto it = checked_.begin(); it != checked_.end();) {
        if (indexOf(*it) < 0) {
            it = checked_.erase(it);
            ticksChanged = true;
        } else {
            ++it;
        }
    }
    emit filesChanged();
    if (ticksChanged)
        emit checksChanged();
}

QRect CheckableThumbnailGrid::importPictureArea(const QRect& cell)
{
    const int top = nameStrip(cell).bottom() + 1 + thumbs::kCellPadding;
    const int bottom = timeStrip(cell).top() - thumbs::kCellPadding;
    return QRect(cell.left() + thumbs::kCellPadding, top, cell.width() - 2 * thumbs::kCellPadding,
                 std::max(1, bottom - top));
}

QRect CheckableThumbnailGrid::checkBoxRect(const QRect& cell)
{
    const QRect area = importPictureArea(cell);
    return QRect(area.left() + 2, area.top() + 2, kTickBoxSide, kTickBoxSide);
}

bool CheckableThumbnailGrid::isChecked(int index) const
{
    return index >= 0 && index < imageCount() && checked_.contains(fileName(index));
}

void CheckableThumbnailGrid::setChecked(int index, bool on) { setChecked(QList<int>{index}, on); }

void CheckableThumbnailGrid::setChecked(const QList<int>& indexes, bool on)
{
    bool changed = false;
    for (int index : indexes) {
        if (index < 0 || index >= imageCount())
            continue;
        const QString path = fileName(index);
        if (on && !checked_.contains(path)) {
            checked_.insert(path);
            changed = true;
        } else if (!on && checked_.remove(path)) {
            changed = true;
        }
        viewport()->update(cellRect(index));
    }
    if (changed)
        emit checksChanged();
}

void CheckableThumbnailGrid::checkAll()
{
    QList<int> all;
    for (int i = 0; i < imageCount(); ++i)
        all << i;
    setChecked(all, true);
}

void CheckableThumbnailGrid::uncheckAll()
{
    if (checked_.isEmpty())
        return;
    checked_.clear();
    viewport()->update();
    emit checksChanged();
}

int CheckableThumbnailGrid::checkedCount() const { return int(checkedImages().size()); }

QList<int> CheckableThumbnailGrid::checkedImages() const
{
    QList<int> out;
    if (checked_.isEmpty())
        return out;
    for (int i = 0; i < imageCount(); ++i)
        if (checked_.contains(fileName(i)))
            out << i;
    return out;
}

QStringList CheckableThumbnailGrid::checkedFiles() const
{
    QStringList out;
    for (int i : checkedImages())
        out << fileName(i);
    return out;
}

void CheckableThumbnailGrid::setTimeTextColour(const QColor& colour)
{
    timeColour_ = colour;
    viewport()->update();
}

QRect CheckableThumbnailGrid::paintItem(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const
{
    return style_ == ViewStyle::Details ? paintDetailsRow(painter, cell, row, selected, current)
                                        : paintThumbnailCell(painter, cell, row, selected, current);
}

QRect CheckableThumbnailGrid::paintThumbnailCell(QPainter& painter, const QRect& cell, int row, bool selected,
                                                 bool current) const
{
    const thumbs::CellContent content = cellContent(row, selected, current);
    const thumbs::CellLook& look = cellLook();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Curved border of the cell; the selected one filled.
    QPainterPath border;
    border.addRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (content.selected)
        painter.fillPath(border, look.selectedBackground);
    painter.setPen(content.current ? look.currentFrame : look.placeholderFrame);
    painter.drawPath(border);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect pictureRect = thumbs::paintCellPicture(painter, importPictureArea(cell), content, look);

    const QFontMetrics fm(painter.font());
    const QRect name = nameStrip(cell).adjusted(1, 1, -1, 0);
    painter.fillRect(name, look.textBackground);
    painter.setPen(look.text);
    painter.drawText(name.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                     fm.elidedText(fileName(row).section(QLatin1Char('/'), -1), Qt::ElideMiddle, name.width() - 8));

    const QRect times = timeStrip(cell).adjusted(1, 0, -1, -1);
    painter.fillRect(times, look.textBackground);
    painter.setPen(timeColour_);
    const QString lines[kTimeLines] = {detailText(row, DetailColumn::Modified), detailText(row, DetailColumn::Created)};
    for (int i = 0; i < kTimeLines; ++i)
        painter.drawText(QRect(times.left() + 4, times.top() + 2 + i * kTimeLineHeight, times.width() - 8,
                               kTimeLineHeight),
                         Qt::AlignCenter, fm.elidedText(lines[i], Qt::ElideRight, times.width() - 8));

    paintTickBox(painter, checkBoxRect(cell), checked_.contains(fileName(row)));
    painter.restore();
    return pictureRect;
}

void CheckableThumbnailGrid::paintTickBox(QPainter& painter, const QRect& box, bool on) const
{
    // White frame, filled and ticked when the file is marked.
    const thumbs::CellLook& look = cellLook();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(look.text, 1.5));
    painter.setBrush(on ? QColor(0x2a, 0x7f, 0xd4) : QColor(0x19, 0x19, 0x19, 200));
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (on) {
        painter.setPen(QPen(look.text, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.28);
        painter.drawPolyline(QPolygonF{a, b, c});
    }
    painter.restore();
}

void CheckableThumbnailGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = imageAt(pos);
    if (event->button() == Qt::LeftButton && row >= 0 && tickBoxRect(row).contains(pos)) {
        // A tick does not touch the selection.
        setChecked(row, !isChecked(row));
        event->accept();
        return;
    }
    ThumbnailGrid::mousePressEvent(event);
}

void CheckableThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = imageAt(pos);
    if (row >= 0 && tickBoxRect(row).contains(pos)) {
        // The second click of a quick double tick counts as a tick too.
        setChecked(row, !isChecked(row));
        event->accept();
        return;
    }
    ThumbnailGrid::mouseDoubleClickEvent(event);
}

void CheckableThumbnailGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Space ticks the selected photos, or unticks them when all are ticked.
        const QList<int> rows = multiSelectedImagesSorted();
        if (!rows.isEmpty()) {
            bool allOn = true;
            for (int r : rows)
                allOn = allOn && isChecked(r);
            setChecked(rows, !allOn);
            event->accept();
            return;
        }
    }
    ThumbnailGrid::keyPressEvent(event);
}

} // namespace plat
