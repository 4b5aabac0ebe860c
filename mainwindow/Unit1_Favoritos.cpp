// The favourite folders list under the folder tree (settings table
// carpetas_favoritas) and the drop-down of the user's system folders.
// An entry shows its label but is known by its folder's path: two long
// folders whose shortened labels read the same stay two favourites.
#include "mainwindow/Unit1.h"

#include "ui_Unit1.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

namespace {

// Item data holding the favourite's folder as stored.
constexpr int kRutaRole = Qt::UserRole;

QString rutaDe(const QListWidgetItem* item) { return item ? item->data(kRutaRole).toString() : QString(); }

// Drags inside the list reorder it; what comes from elsewhere is left to the
// list. The window's handlers are given as calls, since they are its own.
class ArrastreFavoritos final : public QObject {
public:
    struct Handlers {
        std::function<bool(QDragMoveEvent&)> dragOver; // ListBox2DragOver
        std::function<void()> startDrag;               // ListBox2StartDrag
        std::function<void(const QPoint&)> dragDrop;   // ListBox2DragDrop
    };

    ArrastreFavoritos(QListWidget* list, Handlers handlers)
        : QObject(list)
        , list_(list)
        , handlers_(std::move(handlers))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (!handlers_.dragOver(*static_cast<QDragMoveEvent*>(event)))
                return false;
            if (event->type() == QEvent::DragEnter)
                handlers_.startDrag();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() != list_)
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            handlers_.dragDrop(drop->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    QListWidget* list_;
    Handlers handlers_;
};

// Entries are drawn as the window says (ListBox2DrawItem).
class DibujoFavoritos final : public QStyledItemDelegate {
public:
    DibujoFavoritos(std::function<void(QStyleOptionViewItem&)> draw, QObject* parent)
        : QStyledItemDelegate(parent)
        , draw_(std::move(draw))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        draw_(*option);
    }

private:
    std::function<void(QStyleOptionViewItem&)> draw_;
};

// The label a new favourite is stored under. The settings table keeps labels
// unique (in any letter case), so a label already taken by another folder
// gives way to the full path, and that, if need be, to a numbered form.
QString aliasLibre(const QString& label, const QString& path, const QListWidget* list)
{
    const auto taken = [list](const QString& alias) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().compare(alias, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!label.isEmpty() && !taken(label))
        return label;
    if (!taken(path))
        return path;
    for (int n = 2;; ++n) {
        const QString numbered = path + QStringLiteral(" (%1)").arg(n);
        if (!taken(numbered))
            return numbered;
    }
}

} // namespace

void TForm1::setUpFavourites()
{
    QListWidget* list = ui->ListBox2;
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::CopyAction);
    list->viewport()->installEventFilter(new ArrastreFavoritos(
        list, {[this](QDragMoveEvent& event) { return ListBox2DragOver(event); }, [this] { ListBox2StartDrag(); },
               [this](const QPoint& position) { ListBox2DragDrop(position); }}));
    list->setItemDelegate(new DibujoFavoritos([this](QStyleOptionViewItem& entry) { ListBox2DrawItem(entry); }, list));

    connect(ui->ToolButton12, &QAction::triggered, this, &TForm1::ToolButton12Click);
    connect(ui->ToolButton13, &QAction::triggered, this, &TForm1::ToolButton13Click);
    connect(ui->ToolButton15, &QAction::triggered, this, &TForm1::ListBox2DblClick);
    connect(list, &QListWidget::itemDoubleClicked, this, &TForm1::ListBox2DblClick);

    const struct {
        const char* name;
        void (TForm1::*handler)();
    } systemFolders[] = {
        {"Ecritorio1", &TForm1::Ecritorio1Click},     {"WindowsImgenes1", &TForm1::WindowsImgenes1Click},
        {"Documentos1", &TForm1::Documentos1Click},   {"Vdeosdeusuario1", &TForm1::Vdeosdeusuario1Click},
        {"Msica1", &TForm1::Msica1Click},
    };
    for (const auto& entry : systemFolders)
        connect(menuEntry(QLatin1String(entry.name)), &QAction::triggered, this, entry.handler);
}

bool TForm1::Actualiza_Carpetas_Favoritas()
{
    QListWidget* list = ui->ListBox2;
    list->clear();
    // While the window is being created the program's message box does not
    // exist; the creation reports the failure itself.
    const auto falla = [this](const QString& detail) {
        Log(QStringLiteral("Favoritos: ") + detail);
        if (Form1 == this)
            Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox1")) + detail, 3);
    };

    // Read-only: the settings database is never created by the program.
    QList<SettingsStore::Favourite> favourites;
    const DbResult read = settings().favourites(&favourites);
    switch (read.error) {
    case DbError::None:
        break;
    case DbError::Missing:
        falla(QStringLiteral(": (2) ") + configPath());
        return false;
    case DbError::Unreadable:
        falla(QStringLiteral(": (2) ") + read.message);
        return false;
    default:
        falla(QStringLiteral(": (1) ") + read.message);
        return false;
    }
    for (const SettingsStore::Favourite& favourite : std::as_const(favourites)) {
        auto* item = new QListWidgetItem(favourite.alias, list);
        item->setData(kRutaRole, favourite.path);
        item->setToolTip(favourite.path);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    return true;
}

bool TForm1::Actualiza_Orden_Favoritos()
{
    QListWidget* list = ui->ListBox2;
    if (list->count() == 0)
        return true;
    // One statement: the whole order is written or none of it.
    QStringList paths;
    for (int i = 0; i < list->count(); ++i)
        paths.append(rutaDe(list->item(i)));
    const DbResult written = settings().setFavouriteOrder(paths);
    if (!written.statement.isEmpty())
        Log(written.statement);
    return reportFailure(written, 5, QStringLiteral("MsgBox1"));
}

void TForm1::ToolButton12Click()
{
    QListWidget* list = ui->ListBox2;
    const QString folder = Directory();
    if (folder.isEmpty())
        return;
    if (list->count() >= kMaxFavoritos) {
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBox37")), 0);
        return;
    }
    bool listed = false;
    for (int i = 0; i < list->count(); ++i) {
        if (QDir::cleanPath(rutaDe(list->item(i))) == folder) {
            Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox28")), 0);
            listed = true;
        }
    }
    if (listed)
        return;

    const QString alias = aliasLibre(ui->Label4->text(), folder, list);
    reportFailure(settings().addFavourite(list->count() + 1, alias, folder), 5, QStringLiteral("MsgBox1"));
    if (!Actualiza_Carpetas_Favoritas())
        Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
    Actualiza_Orden_Favoritos();
    list->setCurrentRow(list->count() - 1);
}

void TForm1::ToolButton13Click()
{
    QListWidget* list = ui->ListBox2;
    const QListWidgetItem* selected = list->currentItem();
    if (list->count() == 0 || !selected)
        return;
    reportFailure(settings().removeFavourite(rutaDe(selected)), 5, QStringLiteral("MsgBox1"));
    if (!Actualiza_Carpetas_Favoritas())
        Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
    if (list->count() > 0)
        Actualiza_Orden_Favoritos();
    list->setCurrentRow(0);
}

void TForm1::ListBox2DblClick()
{
    const QString folder = rutaDe(ui->ListBox2->currentItem());
    if (folder.isEmpty())
        return;
    // A favourite whose folder is gone leaves the window where it is.
    if (!SetDirectory(folder))
        Log(QStringLiteral("Favorito sin carpeta: ") + folder);
}

void TForm1::ListBox2DrawItem(QStyleOptionViewItem& entry) const
{
    entry.icon = ui->ListBox2->style()->standardIcon(QStyle::SP_DirIcon);
    entry.features |= QStyleOptionViewItem::HasDecoration;
    entry.decorationPosition = QStyleOptionViewItem::Left;
    entry.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void TForm1::ListBox2StartDrag() { Indice_Arrastre_Favorito = ui->ListBox2->currentRow(); }

bool TForm1::ListBox2DragOver(QDragMoveEvent& event)
{
    if (event.source() != ui->ListBox2)
        return false;
    // A copy for the drag itself: the list moves the entry, not the view.
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

void TForm1::ListBox2DragDrop(const QPoint& position)
{
    QListWidget* list = ui->ListBox2;
    const int n = list->count();
    const int from = Indice_Arrastre_Favorito;
    if (from < 0 || from >= n || !list->viewport()->rect().contains(position))
        return;
    // Below the last entry counts as one past the end, which is the end.
    const QListWidgetItem* under = list->itemAt(position);
    const int to = qMin(under ? list->row(under) : n, n - 1);
    list->insertItem(to, list->takeItem(from));
    list->setCurrentRow(to);
    Actualiza_Orden_Favoritos();
}

void TForm1::abreCarpetaSistema(const QString& folder)
{
    if (folder.isEmpty() || QDir::cleanPath(folder) == Directory())
        return;
    if (!SetDirectory(folder))
        Log(QStringLiteral("Carpeta del sistema no encontrada: ") + folder);
}

void TForm1::Ecritorio1Click() { abreCarpetaSistema(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)); }
void TForm1::WindowsImgenes1Click() { abreCarpetaSistema(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)); }
void TForm1::Documentos1Click() { abreCarpetaSistema(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)); }
void TForm1::Vdeosdeusuario1Click() { abreCarpetaSistema(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)); }
void TForm1::Msica1Click() { abreCarpetaSistema(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)); }
