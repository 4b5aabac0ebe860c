#include "platform/thumbgrid/thumbnail_grid.h"

#include "platform/file_kinds.h"
#include "platform/thumbgrid/thumb_geometry.h"
#include "platform/thumbgrid/thumbnail_decoder.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace plat {

namespace {

constexpr const char* kReorderMime = "application/x-plat-thumbnail-reorder";

// Cells prefetched beyond the visible ones, in screens.
constexpr int kPrefetchPagesAfter = 2;
constexpr int kPrefetchPagesBefore = 1;

} // namespace

// Hands every cell to the grid, which knows the thumbnails and the hook.
class ThumbnailGridDelegate : public QStyledItemDelegate {
public:
    explicit ThumbnailGridDelegate(ThumbnailGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool current = option.state.testFlag(QStyle::State_HasFocus);
        grid_->paintItem(*painter, option.rect, index.row(), selected, current);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return grid_->cellSize(); }

private:
    ThumbnailGrid* grid_;
};

ThumbnailGrid::ThumbnailGrid(QWidget* parent)
    : QListView(parent), model_(new ThumbnailGridModel(this))
{
    setModel(model_);
    setItemDelegate(new ThumbnailGridDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setGridSize(thumbSize_ + QSize(thumbs::kCellGap, thumbs::kCellGap));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);  // the grid runs its own two drags
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(40);
    setSelectionRectVisible(true);  // rubber band over empty space

    QPalette pal = palette();
    pal.setColor(QPalette::Base, look_.viewBackground);
    pal.setColor(QPalette::Window, look_.viewBackground);
    pal.setColor(QPalette::Text, look_.text);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);

    installLoader({}, 0);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { allDisplayedPending_ = true; });
}

ThumbnailGrid::~ThumbnailGrid()
{
    // The loader's workers must be gone before the cache and model are.
    delete loader_;
    loader_ = nullptr;
}

void ThumbnailGrid::installLoader(Decoder decoder, int threads)
{
    delete loader_;
    decoder_ = decoder ? decoder : Decoder(&plat::loadThumbnail);
    loader_ = new ThumbnailLoader(this, decoder_, threads);
    connect(loader_, &ThumbnailLoader::loaded, this, &ThumbnailGrid::onLoaded);
}

void ThumbnailGrid::setThumbnailDecoder(Decoder decoder, int threads)
{
    installLoader(std::move(decoder), threads);
    cache_.clear();
    failed_.clear();
    contentsChanged();
}

// ---------------------------------------------------------------- folder

void ThumbnailGrid::setFileTypesMask(const QString& mask) { mask_.set(mask); }

void ThumbnailGrid::setFolder(const QString& folder, bool listFiles)
{
    folder_ = folder;
    if (!listFiles)
        return;
    clear();
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QFileInfo& info : dir.entryInfoList())
        if (mask_.matches(info.fileName()))
            paths.append(info.absoluteFilePath());
    appendImages(paths);
}

void ThumbnailGrid::renameImage(int index, const QString& newPath)
{
    if (index < 0 || index >= imageCount() || indexOf(newPath) >= 0)
        return;
    cache_.invalidate(fileName(index));
    model_->rename(index, newPath);
    requestSchedule();
}

void ThumbnailGrid::applyFolderChanges(const QList<FolderEvent>& events)
{
    // Files outside the mask are not the grid's business; a rename across
    // the mask is an arrival or a departure.
    QList<FolderEvent> shown;
    shown.reserve(events.size());
    for (const FolderEvent& e : events) {
        if (e.change == FolderChange::RenamedNew && !e.oldPath.isEmpty()) {
            const bool oldShown = mask_.matches(e.oldPath);
            const bool newShown = mask_.matches(e.path);
            if (oldShown && newShown)
                shown.append(e);
            else if (oldShown)
                shown.append({FolderChange::Removed, e.oldPath, {}});
            else if (newShown)
                // Saved through a temporary file renamed over the photo.
                shown.append({FolderChange::Added, e.path, {}});
        } else if (mask_.matches(e.path)) {
            shown.append(e);
        }
    }
    if (shown.isEmpty())
        return;

    FolderChangeSet net([this](const QString& path) { return indexOf(path) >= 0; }, true);
    net.add(shown);
    if (net.isEmpty())
        return;

    lockUpdate();
    QList<QPair<int, QString>> renames;
    for (const auto& [oldPath, newPath] : net.renamed())
        renames.append({indexOf(oldPath), newPath});
    QList<int> reload;
    for (const QString& path : net.modified())
        reload.append(indexOf(path));
    QList<int> gone;
    for (const QString& path : net.removed())
        gone.append(indexOf(path));
    renameImages(renames);
    for (const QString& path : net.renamedAndModified())
        reload.append(indexOf(path));
    updateImages(reload);
    removeImages(gone);
    appendImages(net.added());
    unlockUpdate();
}

// ---------------------------------------------------------------- contents

void ThumbnailGrid::lockUpdate()
{
    if (lockCount_++ == 0)
        setUpdatesEnabled(false);
}

void ThumbnailGrid::unlockUpdate()
{
    if (lockCount_ == 0)
        return;
    if (--lockCount_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void ThumbnailGrid::clear()
{
    loader_->cancelAll();  // nothing decoded for the old list reaches the new one
    failed_.clear();
    selectionOrder_.clear();
    model_->clear();
    lastNotifiedSelected_ = -1;
    contentsChanged();
    emit selectionSetChanged();
}

int ThumbnailGrid::appendImage(const QString& path)
{
    const int row = model_->append(path);
    contentsChanged();
    return row;
}

void ThumbnailGrid::appendImages(const QStringList& paths)
{
    model_->appendMany(paths);
    contentsChanged();
}

QString ThumbnailGrid::fileName(int index) const
{
    return index >= 0 && index < imageCount() ? model_->item(index).path : QString();
}

qint64 ThumbnailGrid::fileSize(int index) const
{
    return index >= 0 && index < imageCount() ? model_->item(index).size : -1;
}

QDateTime ThumbnailGrid::fileModified(int index) const
{
    return index >= 0 && index < imageCount() ? model_->item(index).modified : QDateTime();
}

QDateTime ThumbnailGrid::fileCreated(int index) const
{
    return index >= 0 && index < imageCount() ? model_->item(index).created : QDateTime();
}

QString ThumbnailGrid::fileTypeText(int index) const
{
    return index >= 0 && index < imageCount() ? plat::fileTypeText(model_->item(index).fileName) : QString();
}

int ThumbnailGrid::indexOf(const QString& path) const { return model_->indexOf(path); }

void ThumbnailGrid::forgetThumbnail(int row)
{
    failed_.remove(cacheKey(row));
    cache_.invalidate(model_->item(row).path);
}

void ThumbnailGrid::updateImage(int index)
{
    if (index < 0 || index >= imageCount())
        return;
    forgetThumbnail(index);
    model_->refresh(index);
    failed_.remove(cacheKey(index));
    allDisplayedPending_ = true;
    viewport()->update(cellRect(index));
    requestSchedule();
}

void ThumbnailGrid::removeImage(int index)
{
    if (model_->remove(index))
        contentsChanged();
}

void ThumbnailGrid::updateImages(const QList<int>& indexes)
{
    QList<int> rows;
    for (int index : indexes)
        if (index >= 0 && index < imageCount()) {
            forgetThumbnail(index);
            rows.append(index);
        }
    if (rows.isEmpty())
        return;
    model_->refreshMany(rows);
    contentsChanged();
}

void ThumbnailGrid::removeImages(const QList<int>& indexes)
{
    if (model_->removeMany(indexes) > 0)
        contentsChanged();
}

void ThumbnailGrid::renameImages(const QList<QPair<int, QString>>& renames)
{
    QList<QPair<int, QString>> valid;
    for (const auto& rename : renames)
        if (rename.first >= 0 && rename.first < imageCount()) {
            forgetThumbnail(rename.first);
            valid.append(rename);
        }
    if (valid.isEmpty())
        return;
    model_->renameMany(valid);
    contentsChanged();
}

void ThumbnailGrid::moveImage(int from, int to)
{
    if (model_->move(from, to))
        contentsChanged();
}

void ThumbnailGrid::sortImages(ThumbnailSortKey key, Qt::SortOrder order)
{
    model_->sort(key, order);
    contentsChanged();
}

void ThumbnailGrid::contentsChanged()
{
    allDisplayedPending_ = true;
    viewport()->update();
    requestSchedule();
}

// ---------------------------------------------------------------- thumbnails

void ThumbnailGrid::setThumbnailSize(QSize size)
{
    size = size.expandedTo(QSize(16, 16 + textLines() * thumbs::kTextStripHeight));
    if (size == thumbSize_)
        return;
    thumbSize_ = size;
    loader_->cancelAll();  // decodes for the old box are of no use
    layoutCells();
}

void ThumbnailGrid::layoutCells()
{
    setGridSize(thumbSize_ + QSize(thumbs::kCellGap, thumbs::kCellGap));
    doItemsLayout();
    contentsChanged();
}

QSize ThumbnailGrid::cellSize() const { return thumbSize_; }

QSize ThumbnailGrid::pictureBox() const { return thumbs::decodeBox(thumbSize_, textLines()); }

QSize ThumbnailGrid::slotSize() const
{
    const QSize grid = gridSize();
    return grid.isValid() && !grid.isEmpty() ? grid : cellSize();
}

QSize ThumbnailGrid::decodeBox() const
{
    const qreal dpr = viewport()->devicePixelRatioF();
    return (QSizeF(pictureBox()) * dpr).toSize();
}

QString ThumbnailGrid::cacheKey(int row) const
{
    const ThumbnailItem& it = model_->item(row);
    return ThumbnailCache::key(it.path, decodeBox(), it.size, it.modified.toMSecsSinceEpoch());
}

QImage ThumbnailGrid::thumbnail(int index) const
{
    if (index < 0 || index >= imageCount())
        return {};
    const QImage* img = cache_.find(cacheKey(index));
    return img ? *img : QImage();
}

bool ThumbnailGrid::isThumbnailReady(int index) const
{
    return index >= 0 && index < imageCount() && cache_.contains(cacheKey(index));
}

QImage ThumbnailGrid::ensureImageLoaded(int index)
{
    if (index < 0 || index >= imageCount())
        return {};
    const QString key = cacheKey(index);
    if (const QImage* img = cache_.find(key))
        return *img;
    if (failed_.contains(key))
        return {};
    QImage img = decoder_(model_->item(index).path, decodeBox());
    if (img.isNull()) {
        failed_.insert(key);
    } else {
        img.setDevicePixelRatio(viewport()->devicePixelRatioF());
        cache_.insert(model_->item(index).path, key, img);
    }
    viewport()->update(cellRect(index));
    return img;
}

void ThumbnailGrid::setScalingMode(Qt::TransformationMode mode)
{
    look_.scaling = mode;
    viewport()->update();
}

void ThumbnailGrid::setDrawHook(DrawHook hook)
{
    drawHook_ = std::move(hook);
    viewport()->update();
}

void ThumbnailGrid::setCaptionProvider(CaptionProvider provider)
{
    captionProvider_ = std::move(provider);
    viewport()->update();
}

void ThumbnailGrid::setInfoTextProvider(CaptionProvider provider)
{
    const int linesBefore = textLines();
    infoProvider_ = std::move(provider);
    if (textLines() != linesBefore) {
        // The picture box changed: decodes for the old one are of no use.
        loader_->cancelAll();
        contentsChanged();
    }
    viewport()->update();
}

void ThumbnailGrid::setShrinkCaption(bool shrink)
{
    look_.shrinkCaption = shrink;
    viewport()->update();
}

QString ThumbnailGrid::captionText(int index) const
{
    if (index < 0 || index >= imageCount())
        return {};
    return captionProvider_ ? captionProvider_(index) : model_->item(index).fileName;
}

QString ThumbnailGrid::infoText(int index) const
{
    return infoProvider_ && index >= 0 && index < imageCount() ? infoProvider_(index) : QString();
}

bool ThumbnailGrid::isLoading() const { return !loader_->isIdle() || schedulePending_; }

void ThumbnailGrid::onLoaded(const QString& key, const QString& path, const QImage& image)
{
    if (image.isNull()) {
        failed_.insert(key);
    } else {
        QImage img = image;
        img.setDevicePixelRatio(viewport()->devicePixelRatioF());
        cache_.insert(path, key, img);
    }
    const int row = indexOf(path);
    if (row >= 0) {
        viewport()->update(cellRect(row));
        emit thumbnailLoaded(row);
    }
}

thumbs::CellContent ThumbnailGrid::cellContent(int row, bool selected, bool current) const
{
    thumbs::CellContent content;
    const ThumbnailItem& it = model_->item(row);
    const QString key = cacheKey(row);
    if (const QImage* img = cache_.find(key)) {
        content.picture = *img;
        content.state = thumbs::PictureState::Ready;
    } else if (failed_.contains(key)) {
        content.state = thumbs::PictureState::Failed;
        content.placeholderText = QFileInfo(it.fileName).suffix().toUpper();
    }
    content.caption = captionText(row);
    if (infoProvider_)
        content.info = infoProvider_(row);
    content.selected = selected;
    content.current = current && hasFocus();
    return content;
}

QRect ThumbnailGrid::paintItem(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const
{
    const thumbs::CellContent content = cellContent(row, selected, current);
    painter.save();
    const QRect thumbRect = thumbs::paintCell(painter, cell, content, look_);
    painter.restore();
    if (drawHook_) {
        painter.save();
        drawHook_(painter, cell, thumbRect, row);
        painter.restore();
    }
    return thumbRect;
}

// ---------------------------------------------------------------- loading

QPair<int, int> ThumbnailGrid::visibleRange() const
{
    const int n = imageCount();
    if (n == 0 || !isVisible())
        return {0, -1};
    const int cols = columnCount();
    const QRect first = cellRect(0);
    const int gh = slotSize().height();
    if (gh <= 0 || cols <= 0)
        return {0, -1};
    const int topRow = std::max(0, (0 - first.top()) / gh);
    const int bottomRow = std::max(0, (viewport()->height() - first.top()) / gh);
    const int lo = std::min(n - 1, topRow * cols);
    const int hi = std::min(n - 1, (bottomRow + 1) * cols - 1);
    return {lo, hi};
}

void ThumbnailGrid::requestSchedule()
{
    if (schedulePending_)
        return;
    schedulePending_ = true;
    QMetaObject::invokeMethod(this, &ThumbnailGrid::scheduleLoads, Qt::QueuedConnection);
}

void ThumbnailGrid::scheduleLoads()
{
    schedulePending_ = false;
    if (lockCount_ > 0 || !isVisible())
        return;  // unlocking or showing paints, which schedules again
    const auto [lo, hi] = visibleRange();
    QList<ThumbnailRequest> wanted;
    bool allVisibleDone = true;
    const QSize box = decodeBox();
    auto want = [&](int row, bool visible) {
        const QString key = cacheKey(row);
        if (cache_.contains(key) || failed_.contains(key))
            return;
        if (visible)
            allVisibleDone = false;
        wanted.append({key, model_->item(row).path, box});
    };
    if (hi >= lo) {
        const int page = hi - lo + 1;
        for (int r = lo; r <= hi; ++r)
            want(r, true);
        for (int r = hi + 1; r < std::min(imageCount(), hi + 1 + kPrefetchPagesAfter * page); ++r)
            want(r, false);
        for (int r = lo - 1; r >= std::max(0, lo - kPrefetchPagesBefore * page); --r)
            want(r, false);
    }
    loader_->setQueue(wanted);
    if (allVisibleDone && allDisplayedPending_) {
        allDisplayedPending_ = false;
        QMetaObject::invokeMethod(this, &ThumbnailGrid::allDisplayed, Qt::QueuedConnection);
    }
}

void ThumbnailGrid::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (dropIndicator_ >= 0 && imageCount() > 0) {
        // A bar at the left edge of the cell the drop would go to.
        const bool pastEnd = dropIndicator_ >= imageCount();
        const QRect cell = cellRect(pastEnd ? imageCount() - 1 : dropIndicator_);
        const int x = pastEnd ? cell.right() + thumbs::kCellGap / 2 : cell.left() - thumbs::kCellGap / 2;
        QPainter p(viewport());
        p.fillRect(QRect(x - 2, cell.top(), 4, cell.height()), look_.text);
    }
    requestSchedule();
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    allDisplayedPending_ = true;
}

// ---------------------------------------------------------------- selection

QModelIndex ThumbnailGrid::modelIndex(int row) const { return model_->index(row, 0); }

int ThumbnailGrid::selectedIndex() const
{
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && selectionModel()->isSelected(cur))
        return cur.row();
    for (auto it = selectionOrder_.crbegin(); it != selectionOrder_.crend(); ++it)
        if (it->isValid())
            return it->row();
    return -1;
}

void ThumbnailGrid::setSelectedIndex(int index)
{
    if (index < 0 || index >= imageCount()) {
        deselectAll();
        return;
    }
    selectionModel()->setCurrentIndex(modelIndex(index), QItemSelectionModel::ClearAndSelect);
}

void ThumbnailGrid::selectImage(int index)
{
    if (index < 0 || index >= imageCount())
        return;
    selectionModel()->setCurrentIndex(modelIndex(index), QItemSelectionModel::Select);
    selectionGained_ = true;  // re-selecting counts as picking it
    requestSelectNotify();
    viewport()->update(cellRect(index));
}

void ThumbnailGrid::deselectImage(int index)
{
    if (index >= 0 && index < imageCount())
        selectionModel()->select(modelIndex(index), QItemSelectionModel::Deselect);
}

void ThumbnailGrid::selectAllImages() { selectAll(); }

void ThumbnailGrid::deselectAll() { selectionModel()->clearSelection(); }

bool ThumbnailGrid::isImageSelected(int index) const
{
    return index >= 0 && index < imageCount() && selectionModel()->isSelected(modelIndex(index));
}

int ThumbnailGrid::selectedCount() const { return int(selectionModel()->selectedIndexes().size()); }

QList<int> ThumbnailGrid::multiSelectedImages() const
{
    QList<int> rows;
    rows.reserve(selectionOrder_.size());
    for (const QPersistentModelIndex& i : selectionOrder_)
        if (i.isValid())
            rows.append(i.row());
    return rows;
}

void ThumbnailGrid::sortMultiSelectList()
{
    selectionOrder_.removeIf([](const QPersistentModelIndex& i) { return !i.isValid(); });
    std::sort(selectionOrder_.begin(), selectionOrder_.end(),
              [](const QPersistentModelIndex& a, const QPersistentModelIndex& b) { return a.row() < b.row(); });
}

QList<int> ThumbnailGrid::multiSelectedImagesSorted() const
{
    QList<int> rows = multiSelectedImages();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ThumbnailGrid::centerSelected()
{
    const int sel = selectedIndex();
    if (sel >= 0)
        scrollTo(modelIndex(sel), QAbstractItemView::PositionAtCenter);
}

void ThumbnailGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (!deselected.isEmpty()) {
        QSet<QPersistentModelIndex> gone;
        for (const QModelIndex& i : deselected.indexes())
            gone.insert(QPersistentModelIndex(i));
        selectionOrder_.removeIf(
            [&](const QPersistentModelIndex& i) { return !i.isValid() || gone.contains(i); });
    }
    if (!selected.isEmpty()) {
        QModelIndexList added = selected.indexes();
        std::sort(added.begin(), added.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QSet<QPersistentModelIndex> have(selectionOrder_.cbegin(), selectionOrder_.cend());
        for (const QModelIndex& i : added)
            if (!have.contains(QPersistentModelIndex(i)))
                selectionOrder_.append(QPersistentModelIndex(i));
        selectionGained_ = true;
    }
    requestSelectNotify();
    emit selectionSetChanged();
}

void ThumbnailGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    requestSelectNotify();
}

void ThumbnailGrid::requestSelectNotify()
{
    if (selectNotifyPending_)
        return;
    selectNotifyPending_ = true;
    QMetaObject::invokeMethod(this, &ThumbnailGrid::flushSelectNotify, Qt::QueuedConnection);
}

void ThumbnailGrid::flushSelectNotify()
{
    selectNotifyPending_ = false;
    const int sel = selectedIndex();
    const bool changed = sel != lastNotifiedSelected_ || selectionGained_;
    selectionGained_ = false;
    lastNotifiedSelected_ = sel;
    if (sel >= 0 && changed)
        emit imageSelected(sel);
}

// ---------------------------------------------------------------- geometry

QRect ThumbnailGrid::cellRect(int index) const
{
    if (index < 0 || index >= imageCount())
        return {};
    return visualRect(modelIndex(index));
}

int ThumbnailGrid::imageAt(const QPoint& pos) const
{
    const QModelIndex i = indexAt(pos);
    return i.isValid() ? i.row() : -1;
}

int ThumbnailGrid::columnCount() const
{
    const int n = imageCount();
    if (n == 0)
        return 0;
    const int top = cellRect(0).top();
    for (int k = 1; k < n; ++k)
        if (cellRect(k).top() != top)
            return k;
    // One row: as many columns as fit, at least the items there are.
    const int gw = slotSize().width();
    return std::max(n, gw > 0 ? viewport()->width() / gw : n);
}

int ThumbnailGrid::insertingPoint(const QPoint& pos) const
{
    const int n = imageCount();
    if (n == 0)
        return 0;
    const QSize grid = slotSize();
    const QRect first = cellRect(0);
    // Cells are centred in their grid slots; find the slot origin of item 0.
    const QPoint origin = first.topLeft() - QPoint((grid.width() - first.width()) / 2,
                                                   (grid.height() - first.height()) / 2);
    const int cols = std::max(1, columnCount());
    const double fx = double(pos.x() - origin.x()) / grid.width();
    const double fy = double(pos.y() - origin.y()) / grid.height();
    if (fy < 0)
        return 0;
    int row = int(fy);
    int col = fx < 0 ? 0 : int(fx);
    if (col >= cols) {
        ++row;
        col = 0;
    }
    const qint64 idx = qint64(row) * cols + col;
    return int(std::min<qint64>(idx, n));
}

// ---------------------------------------------------------------- input

void ThumbnailGrid::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event->key(), event->modifiers(), event->text());
    QListView::keyPressEvent(event);
}

void ThumbnailGrid::mousePressEvent(QMouseEvent* event)
{
    pressPos_ = event->position().toPoint();
    pressRow_ = imageAt(pressPos_);
    emit mousePressedAt(insertingPoint(pressPos_), event->button(), event->modifiers());
    deferredToggleRow_ = -1;
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ControlModifier && pressRow_ >= 0
        && isImageSelected(pressRow_)) {
        // Ctrl on a selected photo may begin a drag of the whole selection:
        // the photo leaves the selection only if the button comes up here.
        deferredToggleRow_ = pressRow_;
        selectionModel()->setCurrentIndex(modelIndex(pressRow_), QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // Right click selects what it points at, unless it is already part of
        // the selection the menu is meant for.
        if (pressRow_ >= 0 && !isImageSelected(pressRow_))
            setSelectedIndex(pressRow_);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ThumbnailGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (dragStarter_ && event->buttons() != Qt::NoButton && pressRow_ >= 0
        && (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        switch (dragStarter_(event->buttons(), event->modifiers())) {
        case ThumbnailDrag::Reorder:
            startReorderDrag();
            return;
        case ThumbnailDrag::Files:
            startFileDrag();
            return;
        case ThumbnailDrag::None:
            break;
        }
    }
    if (deferredToggleRow_ >= 0)
        return; // no rubber band from a press the view did not see
    QListView::mouseMoveEvent(event);
}

void ThumbnailGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (deferredToggleRow_ >= 0) {
        const int row = std::exchange(deferredToggleRow_, -1);
        if (event->button() == Qt::LeftButton && imageAt(event->position().toPoint()) == row)
            selectionModel()->select(modelIndex(row), QItemSelectionModel::Toggle);
        event->accept();
    } else {
        QListView::mouseReleaseEvent(event);
    }
    pressRow_ = -1;
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    emit imageDoubleClicked(imageAt(event->position().toPoint()));
}

void ThumbnailGrid::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos(), imageAt(viewport()->mapFromGlobal(event->globalPos())));
    event->accept();
}

void ThumbnailGrid::resetPress()
{
    pressRow_ = -1;
    deferredToggleRow_ = -1;
    reorderSource_ = -1;
    dropIndicator_ = -1;
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

QDrag* ThumbnailGrid::newDrag(QMimeData* mime, int row)
{
    // On the heap and never deleted here: another program asks for the data
    // only after the drop, when exec() has returned, and Qt frees the drag
    // once that exchange is over. A drag on the stack would be gone by then
    // and the receiver would get nothing.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage thumb = thumbnail(row);
    if (!thumb.isNull())
        drag->setPixmap(QPixmap::fromImage(thumb.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return drag;
}

void ThumbnailGrid::startReorderDrag()
{
    const int from = pressRow_;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kReorderMime), QByteArray::number(from));
    QDrag* drag = newDrag(mime, from);
    reorderSource_ = from;
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    resetPress();
}

void ThumbnailGrid::startFileDrag()
{
    QList<int> rows = multiSelectedImages();
    if (!rows.contains(pressRow_))
        rows = {pressRow_};
    QList<QUrl> urls;
    for (int r : rows)
        urls.append(QUrl::fromLocalFile(fileName(r)));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    newDrag(mime, pressRow_)->exec(Qt::CopyAction, Qt::CopyAction);
    resetPress();
}

void ThumbnailGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(kReorderMime)))
        event->acceptProposedAction();
    else
        event->ignore();  // files from outside are the window's business
}

void ThumbnailGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (!(event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(kReorderMime)))) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    constexpr int edge = 24;
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - edge);
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + edge);
    int at = insertingPoint(pos);
    if (!reorderAcceptor_ || reorderAcceptor_(reorderSource_, at)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
        at = -1; // no drop here: no indicator either
    }
    if (at != dropIndicator_) {
        dropIndicator_ = at;
        viewport()->update();
    }
}

void ThumbnailGrid::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropIndicator_ = -1;
    viewport()->update();
    event->accept();
}

void ThumbnailGrid::dropEvent(QDropEvent* event)
{
    if (!(event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(kReorderMime)))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int from = reorderSource_;
    const int to = insertingPoint(event->position().toPoint());
    dropIndicator_ = -1;
    viewport()->update();
    if (from >= 0)
        emit reorderDropped(from, to);
}

} // namespace plat
