#pragma once
// The thumbnail grid as an import view: a tick box on every thumbnail, the
// file name above the picture and its last-write and creation times below;
// or, in the details style, one row per file with a small picture and
// columns of its name, size and times. Ticks belong to files (they survive
// sorting, refreshes and a change of style, follow a renamed file and go with
// a removed one) and are independent of the selection. The view can follow
// its folder on disk by itself.
#include "platform/thumbgrid/thumbnail_grid.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

class QHeaderView;
class QStandardItemModel;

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

    // Colour of the two time lines under the picture (and of the time columns).
    void setTimeTextColour(const QColor& colour);

    // ---- view styles ----
    enum class ViewStyle { Thumbnails, Details };
    // The columns of the details style, in their order.
    enum class DetailColumn { Name, Size, Modified, Created };
    static constexpr int kDetailColumns = 4;
    static constexpr int kDetailRowHeight = 40;
    static constexpr int kTickBoxSide = 18;

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return style_; }
    // Column titles in DetailColumn order (the owner's language).
    void setDetailColumnTitles(const QStringList& titles);
    // Every column but the name can be hidden.
    void setDetailColumnVisible(DetailColumn column, bool visible);
    bool isDetailColumnVisible(DetailColumn column) const;
    // How the size column writes a byte count (the owner's size texts); the
    // locale's when not set.
    void setSizeText(std::function<QString(qint64 bytes)> sizeText);
    // What item `index` shows in a column of the details style.
    QString detailText(int index, DetailColumn column) const;
    // The column headers of the details style (hidden in the thumbnails style).
    QHeaderView* detailHeader() const { return header_; }
    // Where the tick box of item `index` is now (viewport coordinates).
    QRect tickBoxRect(int index) const;

    // Follows `folder` (the one shown, see setFolder) as files come, go,
    // change and are renamed there; an empty folder stops following.
    void watchFolder(const QString& folder);

    // Where the tick box of a thumbnail cell sits (viewport coordinates of the cell).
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
    QSize cellSize() const override;
    QSize pictureBox() const override;
    void layoutCells() override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void queueChange(const FolderEvent& event);
    void applyQueued();
    // The two styles' cells (checkable_thumbnail_grid.cpp, checkable_details_row.cpp).
    QRect paintThumbnailCell(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const;
    QRect paintDetailsRow(QPainter& painter, const QRect& cell, int row, bool selected, bool current) const;
    void paintTickBox(QPainter& painter, const QRect& box, bool on) const;
    void makeHeader();
    void placeHeader();

    QSet<QString> checked_; // paths as the grid lists them
    FolderWatcher* watcher_ = nullptr;
    QList<FolderEvent> queued_;
    QColor timeColour_{228, 255, 0};
    ViewStyle style_ = ViewStyle::Thumbnails;
    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    std::function<QString(qint64)> sizeText_;
};

} // namespace plat
