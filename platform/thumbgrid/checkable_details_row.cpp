// The details style of the import view: one row per file under column
// headers, with the tick box and a small picture beside the name.
#include "platform/thumbgrid/checkable_thumbnail_grid.h"

#include "platform/thumbgrid/thumbnail_cell.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

namespace plat {

namespace {

constexpr int kPictureSide = 32;
constexpr int kPadding = 6;
constexpr int kDefaultWidths[CheckableThumbnailGrid::kDetailColumns] = {220, 90, 165, 165};

int column(CheckableThumbnailGrid::DetailColumn c) { return static_cast<int>(c); }

QString timeText(const QDateTime& when)
{
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
}

} // namespace

void CheckableThumbnailGrid::makeHeader()
{
    if (header_)
        return;
    headerModel_ = new QStandardItemModel(0, kDetailColumns, this);
    headerModel_->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified"), QStringLiteral("Created")});
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setObjectName(QStringLiteral("DetailHeader"));
    header_->setModel(headerModel_);
    header_->setSectionsClickable(false);
    header_->setSectionsMovable(false);
    header_->setStretchLastSection(true);
    header_->setMinimumSectionSize(60);
    for (int c = 0; c < kDetailColumns; ++c)
        header_->resizeSection(c, kDefaultWidths[c]);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const thumbs::CellLook& look = cellLook();
    header_->setStyleSheet(QStringLiteral("QHeaderView { background-color: %1; }"
                                          "QHeaderView::section { background-color: %2; color: %3; border: none;"
                                          " border-right: 1px solid %4; padding: 3px 6px; }")
                               .arg(look.viewBackground.name(), look.textBackground.name(), look.text.name(),
                                    look.selectedBackground.name()));
    header_->hide();
    // A wider column makes the rows wider; the headers follow a sideways scroll.
    connect(header_, &QHeaderView::sectionResized, this, [this] { layoutCells(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, header_, [this](int value) { header_->setOffset(value); });
}

void CheckableThumbnailGrid::setDetailColumnTitles(const QStringList& titles)
{
    makeHeader();
    for (int c = 0; c < kDetailColumns && c < titles.size(); ++c)
        headerModel_->setHeaderData(c, Qt::Horizontal, titles.at(c));
}

void CheckableThumbnailGrid::setSizeText(std::function<QString(qint64 bytes)> sizeText)
{
    sizeText_ = std::move(sizeText);
    viewport()->update();
}

void CheckableThumbnailGrid::setDetailColumnVisible(DetailColumn which, bool visible)
{
    if (which == DetailColumn::Name)
        return;
    makeHeader();
    header_->setSectionHidden(column(which), !visible);
    layoutCells();
}

bool CheckableThumbnailGrid::isDetailColumnVisible(DetailColumn which) const
{
    return !header_ || !header_->isSectionHidden(column(which));
}

QString CheckableThumbnailGrid::detailText(int index, DetailColumn which) const
{
    if (index < 0 || index >= imageCount())
        return {};
    switch (which) {
    case DetailColumn::Name: return fileName(index).section(QLatin1Char('/'), -1);
    case DetailColumn::Size: {
        const qint64 bytes = std::max<qint64>(0, fileSize(index));
        return sizeText_ ? sizeText_(bytes) : QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
    }
    case DetailColumn::Modified: return timeText(fileModified(index));
    case DetailColumn::Created: return timeText(fileCreated(index));
    }
    return {};
}

void CheckableThumbnailGrid::setViewStyle(ViewStyle style)
{
    if (style == style_)
        return;
    makeHeader();
    const QString current = fileName(selectedIndex());
    style_ = style;
    if (style == ViewStyle::Details) {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        header_->show();
    } else {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        header_->hide();
    }
    setMovement(QListView::Static);
    setViewportMargins(0, style == ViewStyle::Details ? header_->sizeHint().height() : 0, 0, 0);
    layoutCells();
    placeHeader();
    if (!current.isEmpty())
        scrollTo(model()->index(indexOf(current), 0), QAbstractItemView::PositionAtCenter);
}

QSize CheckableThumbnailGrid::cellSize() const
{
    if (style_ != ViewStyle::Details)
        return ThumbnailGrid::cellSize();
    // As wide as the columns, and at least as the view.
    return QSize(std::max(viewport()->width(), header_->length()), kDetailRowHeight);
}

QSize CheckableThumbnailGrid::pictureBox() const
{
    return style_ == ViewStyle::Details ? QSize(kPictureSide, kPictureSide) : ThumbnailGrid::pictureBox();
}

void CheckableThumbnailGrid::layoutCells()
{
    if (style_ != ViewStyle::Details) {
        ThumbnailGrid::layoutCells();
        return;
    }
    setGridSize(QSize());
    doItemsLayout();
    viewport()->update();
}

void CheckableThumbnailGrid::updateGeometries()
{
    ThumbnailGrid::updateGeometries();
    placeHeader();
}

void CheckableThumbnailGrid::placeHeader()
{
    if (!header_ || style_ != ViewStyle::Details)
        return;
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - header_->sizeHint().height(), area.width(),
                         header_->sizeHint().height());
    header_->setOffset(horizontalScrollBar()->value());
}

QRect CheckableThumbnailGrid::tickBoxRect(int index) const
{
    const QRect cell = cellRect(index);
    if (cell.isNull())
        return {};
    if (style_ != ViewStyle::Details)
        return checkBoxRect(cell);
    const int left = cell.left() + header_->sectionPosition(column(DetailColumn::Name)) + kPadding;
    return QRect(left, cell.top() + (cell.height() - kTickBoxSide) / 2, kTickBoxSide, kTickBoxSide);
}

QRect CheckableThumbnailGrid::paintDetailsRow(QPainter& painter, const QRect& cell, int row, bool selected,
                                              bool current) const
{
    const thumbs::CellContent content = cellContent(row, selected, current);
    const thumbs::CellLook& look = cellLook();
    painter.save();
    if (content.selected)
        painter.fillRect(cell, look.selectedBackground);
    else if (row % 2 == 1)
        painter.fillRect(cell, look.viewBackground.lighter(112)); // every other row a shade apart, for the eye
    if (content.current) {
        painter.setPen(look.currentFrame);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }

    paintTickBox(painter, tickBoxRect(row), checked_.contains(fileName(row)));

    const int nameLeft = cell.left() + header_->sectionPosition(column(DetailColumn::Name));
    const QRect pictureArea(nameLeft + 2 * kPadding + kTickBoxSide, cell.top() + (cell.height() - kPictureSide) / 2,
                            kPictureSide, kPictureSide);
    const QRect pictureRect = thumbs::paintCellPicture(painter, pictureArea, content, look);

    const QFontMetrics fm(painter.font());
    for (int c = 0; c < kDetailColumns; ++c) {
        if (header_->isSectionHidden(c))
            continue;
        const auto which = static_cast<DetailColumn>(c);
        int left = cell.left() + header_->sectionPosition(c) + kPadding;
        if (which == DetailColumn::Name)
            left = pictureArea.right() + 1 + kPadding;
        const int right = cell.left() + header_->sectionPosition(c) + header_->sectionSize(c) - kPadding;
        if (right <= left)
            continue;
        const QRect box(left, cell.top(), right - left, cell.height());
        const bool time = which == DetailColumn::Modified || which == DetailColumn::Created;
        painter.setPen(time ? timeColour_ : look.text);
        const Qt::Alignment align = (which == DetailColumn::Size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(box, align,
                         fm.elidedText(detailText(row, which),
                                       which == DetailColumn::Name ? Qt::ElideMiddle : Qt::ElideRight, box.width()));
    }
    painter.restore();
    return pictureRect;
}

} // namespace plat
