#pragma once
// A folder thumbnail grid: a list of image files shown as thumbnails with
// their names, in the caller's order. Thumbnails are decoded on a thread pool
// (visible cells first) and kept in a memory cache; painting never waits for
// a decode. The caller paints its own overlays through a draw hook.
#include "platform/folder_change_set.h"
#include "platform/thumbgrid/file_type_mask.h"
#include "platform/thumbgrid/thumbnail_cache.h"
#include "platform/thumbgrid/thumbnail_cell.h"
#include "platform/thumbgrid/thumbnail_grid_model.h"
#include "platform/thumbgrid/thumbnail_loader.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <functional>

class QDrag;
class QMimeData;
class QPainter;

namespace plat {

// What a mouse move in the grid starts: nothing, moving the pressed item to
// another place in the grid, or dragging the selected files out as copies.
enum class ThumbnailDrag { None, Reorder, Files };

class ThumbnailGrid : public QListView {
    Q_OBJECT
public:
    // Called after a thumbnail is painted. `cell` is the whole cell
    // (thumbnail width x height), `thumbRect` where the picture went.
    using DrawHook = std::function<void(QPainter& painter, const QRect& cell, const QRect& thumbRect, int index)>;
    // Text under the thumbnail; the file name when not set. The same type
    // gives the info line under it, which only a grid given one shows.
    using CaptionProvider = std::function<QString(int index)>;
    using Decoder = ThumbnailLoader::Decoder;
    // Decides what a move with a button held over an item starts, once past
    // the drag distance.
    using DragStarter = std::function<ThumbnailDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)>;
    // Whether a reorder drag of item `from` may be dropped at `to` (as insertingPoint() gives it).
    using ReorderAcceptor = std::function<bool(int from, int to)>;

    explicit ThumbnailGrid(QWidget* parent = nullptr);
    ~ThumbnailGrid() override;

    // --- folder and file types ---
    // Extensions shown, e.g. "psd,tif,JPG" (letter case ignored).
    void setFileTypesMask(const QString& mask);
    QString fileTypesMask() const { return mask_.text(); }
    bool matchesMask(const QString& path) const { return mask_.matches(path); }
    // Makes `folder` the grid's folder; with `listFiles` the grid is refilled
    // with its matching files by name. The grid does not watch the folder:
    // whoever does hands it what changed (applyFolderChanges).
    void setFolder(const QString& folder, bool listFiles = true);
    QString folder() const { return folder_; }

    // --- contents ---
    // Nested; painting resumes at the outermost unlock.
    void lockUpdate();
    void unlockUpdate();
    bool isUpdateLocked() const { return lockCount_ > 0; }
    void clear();
    int appendImage(const QString& path);  // returns its index
    void appendImages(const QStringList& paths);
    int imageCount() const { return model_->count(); }
    // Full path of item `index` (as appended); empty when out of range.
    QString fileName(int index) const;
    qint64 fileSize(int index) const;  // bytes at append / last update; -1 out of range
    QDateTime fileModified(int index) const;
    QDateTime fileCreated(int index) const;
    QString fileTypeText(int index) const;  // e.g. "JPEG Bitmap"
    int indexOf(const QString& path) const;
    // Re-reads the file's size, dates and thumbnail.
    void updateImage(int index);
    void removeImage(int index);
    // The file of item `index` was renamed by the program: the item shows it
    // under its new path at once, in the same place.
    void renameImage(int index, const QString& newPath);
    // Many items at once, each painted and laid out once: what a burst of
    // changes on disk needs.
    void updateImages(const QList<int>& indexes);
    void removeImages(const QList<int>& indexes);
    // The same files under new paths (renamed on disk); each keeps its place.
    void renameImages(const QList<QPair<int, QString>>& renames);
    // Follows a run of changes of the files on disk, in the order they
    // happened, under one update lock: new files matching the mask are
    // appended, files gone are removed, a renamed file keeps its place under
    // its new name and a changed file is read again. Events about files
    // outside the mask are passed over.
    void applyFolderChanges(const QList<FolderEvent>& events);
    // Moves item `from` so that it ends at position `to` (clamped to the grid).
    void moveImage(int from, int to);
    void sortImages(ThumbnailSortKey key, Qt::SortOrder order);

    // --- thumbnails ---
    void setThumbnailSize(QSize size);
    QSize thumbnailSize() const { return thumbSize_; }
    int thumbWidth() const { return thumbSize_.width(); }
    int thumbHeight() const { return thumbSize_.height(); }
    void setThumbWidth(int w) { setThumbnailSize({w, thumbSize_.height()}); }
    void setThumbHeight(int h) { setThumbnailSize({thumbSize_.width(), h}); }
    // The decoded thumbnail of item `index` if it is in memory, else null.
    QImage thumbnail(int index) const;
    // The thumbnail of item `index`, decoded now on this thread when needed.
    QImage ensureImageLoaded(int index);
    bool isThumbnailReady(int index) const;
    // Filtered or nearest-pixel scaling of a thumbnail drawn at another size
    // than it was decoded for (until it is decoded again); smooth by default.
    void setScalingMode(Qt::TransformationMode mode);
    Qt::TransformationMode scalingMode() const { return look_.scaling; }
    void setDrawHook(DrawHook hook);
    void setCaptionProvider(CaptionProvider provider);
    // A second line under the caption (its place is taken from the picture).
    void setInfoTextProvider(CaptionProvider provider);
    // A caption too wide is drawn smaller before it is cut (thumbs::CellLook).
    void setShrinkCaption(bool shrink);
    // The two lines under thumbnail `index` as the cell shows them (the
    // info line empty when the grid has none).
    QString captionText(int index) const;
    QString infoText(int index) const;
    // Replaces the decoder (tests, special formats) and the number of
    // decoding threads (0: every core); drops pending work.
    void setThumbnailDecoder(Decoder decoder, int threads = 0);
    void setCacheLimit(qint64 bytes) { cache_.setMaxBytes(bytes); }
    // True while thumbnails are waiting or being decoded.
    bool isLoading() const;
    // The box thumbnails are decoded for at the current size.
    QSize decodeBox() const;

    // --- selection ---
    // The selected item the user or the program picked last; -1 for none.
    int selectedIndex() const;
    // Selects only `index` and makes it current (-1 clears the selection).
    void setSelectedIndex(int index);
    // Adds `index` to the selection and makes it current.
    void selectImage(int index);
    void deselectImage(int index);
    void selectAllImages();
    void deselectAll();
    bool isImageSelected(int index) const;
    int selectedCount() const;
    // Selected items in the order they were selected...
    QList<int> multiSelectedImages() const;
    // ...that list put into grid order (it stays so until the selection changes)...
    void sortMultiSelectList();
    // ...or a sorted copy, leaving the list as it is.
    QList<int> multiSelectedImagesSorted() const;
    // Scrolls so that the selected item is in the middle of the view.
    void centerSelected();

    // --- geometry (viewport coordinates) ---
    int imageAt(const QPoint& pos) const;  // -1 over empty space
    // The cell under `pos` counted row by row; a point right of the last
    // column counts as the next row's first cell; at most imageCount().
    int insertingPoint(const QPoint& pos) const;
    int columnCount() const;
    QRect cellRect(int index) const;

    // --- dragging ---
    // The owner decides which moves drag; without a starter nothing does.
    void setDragStarter(DragStarter starter) { dragStarter_ = std::move(starter); }
    // Without an acceptor a reorder drag may be dropped anywhere on the grid.
    void setReorderAcceptor(ReorderAcceptor acceptor) { reorderAcceptor_ = std::move(acceptor); }

    // Typed text must not move the selection (digits are colour keys).
    void keyboardSearch(const QString&) override {}

signals:
    // An item became the selected one (coalesced, delivered from the event loop).
    void imageSelected(int index);
    // The set of selected items changed.
    void selectionSetChanged();
    // Every key pressed in the grid, before the grid's own handling.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void imageDoubleClicked(int index);  // -1 over empty space
    void contextMenuRequested(const QPoint& globalPos, int index);
    // A mouse button went down; `insertingPoint` as insertingPoint() gives it.
    void mousePressedAt(int insertingPoint, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // A reorder drag was dropped on the grid; the receiver decides (moveImage()).
    void reorderDropped(int from, int to);
    // Every visible thumbnail is painted (after a fill, a scroll or a resize).
    void allDisplayed();
    void thumbnailLoaded(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    // Paints one cell and returns where the picture went; a grid of another
    // cell layout overrides it and builds on cellContent().
    virtual QRect paintItem(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const;
    // What cell `row` shows now: its picture (or loading/failed state), caption and marks.
    thumbs::CellContent cellContent(int row, bool selected, bool current) const;
    const thumbs::CellLook& cellLook() const { return look_; }

    // The size of one cell and the box its picture is decoded for; a grid of
    // another cell layout (rows of details) overrides both and layoutCells().
    virtual QSize cellSize() const;
    virtual QSize pictureBox() const;
    // Lays the cells out again after their size or arrangement changed.
    virtual void layoutCells();
    // The room one cell takes in the view: the grid slot, or the cell itself without a grid.
    QSize slotSize() const;

private:
    friend class ThumbnailGridDelegate;

    QString cacheKey(int row) const;
    int textLines() const { return infoProvider_ ? 2 : 1; }
    QModelIndex modelIndex(int row) const;
    void contentsChanged();
    void scheduleLoads();
    void requestSchedule();
    void onLoaded(const QString& key, const QString& path, const QImage& image);
    void requestSelectNotify();
    void flushSelectNotify();
    QDrag* newDrag(QMimeData* mime, int row);
    void startReorderDrag();
    void startFileDrag();
    void resetPress();
    void forgetThumbnail(int row);
    void installLoader(Decoder decoder, int threads);
    QPair<int, int> visibleRange() const;

    ThumbnailGridModel* model_;
    ThumbnailLoader* loader_ = nullptr;
    Decoder decoder_;
    mutable ThumbnailCache cache_;
    QSet<QString> failed_;  // keys whose decode gave nothing
    FileTypeMask mask_;
    QString folder_;
    QSize thumbSize_{290, 300};
    DrawHook drawHook_;
    CaptionProvider captionProvider_;
    CaptionProvider infoProvider_;
    thumbs::CellLook look_;
    int lockCount_ = 0;

    QList<QPersistentModelIndex> selectionOrder_;
    bool selectNotifyPending_ = false;
    bool selectionGained_ = false;
    int lastNotifiedSelected_ = -1;

    bool schedulePending_ = false;
    bool allDisplayedPending_ = true;

    QPoint pressPos_;
    int pressRow_ = -1;
    int deferredToggleRow_ = -1; // Ctrl pressed on this selected photo: toggled at release
    int reorderSource_ = -1;
    int dropIndicator_ = -1;
    DragStarter dragStarter_;
    ReorderAcceptor reorderAcceptor_;
};

} // namespace plat
