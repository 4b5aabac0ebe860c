#pragma once
// The thumbnail grid as an import view: a tick box on every thumbnail, the
// file name above the picture and its last-write and creation times below.
// Ticks belong to files (they survive sorting and refreshes, follow a renamed
// file and go with a removed one) and are independent of the selection. The
// view can follow its folder on disk by itself.
#include "platform/thumbgrid/thumbnail_grid.h"

#include <QColor>
#include <QList>
#include <QSet>

namespace plat {

class FolderWatcher;

class CheckableThumbnailGrid : public ThumbnailGrid {
    Q_OBJECT
public:
    explicit CheckableThumbnailGrid(QWidget* parent = nullptr);

    bool isChecked(int index) const;
    void setChecked(int index, bool on);
    // Ticks or unticks every listed item at once (one checksChanged).
    void setChecked(const QList<int>& indexes, bool on);
    void checkAll();
    void uncheckAll();
    int checkedCount() const;
    // Ticked items in grid order, and their files.
    QList<int> checkedImages() const;
    QStringList checkedFiles() const;

    // Colour of the two time lines under the picture.
    void setTimeTextColour(const QColor& colour);

    // Follows `folder` (the one shown, see setFolder) as files come, go,
    // change and are renamed there; an empty folder stops following.
    void watchFolder(const QString& folder);

    // Where the tick box of a cell sits (viewport coordinates of the cell).
    static QRect checkBoxRect(const QRect& cell);
    // The picture area of an import cell.
    static QRect importPictureArea(const QRect& cell);

signals:
    // A tick was set or cleared, by the user or the program.
    void checksChanged();
    // The watched folder's files changed on disk and the view followed.
    void filesChanged();

protected:
    QRect paintItem(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void queueChange(const FolderEvent& event);
    void applyQueued();

    QSet<QString> checked_; // paths as the grid lists them
    FolderWatcher* watcher_ = nullptr;
    QList<FolderEvent> queued_;
    QColor timeColour_{228, 255, 0};
};

} // namespace plat
