#include "tools/import/Form32_ImportarFotos2.h"

#include "platform/dialogs.h"
#include "platform/file_kinds.h"
#include "platform/thumbgrid/checkable_thumbnail_grid.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/ProcesosImagen.h"
#include "services/SettingsStore.h"
#include "tools/common/Mensajes.h"
#include "tools/import/Form25_ImportandoImagenes.h"
#include "ui_Form32_ImportarFotos2.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStorageInfo>

TForm32* Form32 = nullptr;

using herr::Texto;

namespace {

// Thumbnail sizes of the size slider's six positions.
const QSize kTamanos[] = {{190, 200}, {290, 300}, {390, 400}, {490, 500}, {590, 600}, {790, 800}};

const char* const kSettingColumn = "path_form32_exe";

bool isNetworkFileSystem(const QByteArray& type)
{
    return type.startsWith("nfs") || type == "cifs" || type.startsWith("smb") || type == "fuse.sshfs"
           || type == "9p" || type == "afs";
}

// Disks a photographer imports from: the system disk, cards, USB disks,
// other local disks and network shares; not the system's own pseudo file systems.
bool isPhotoVolume(const QStorageInfo& v)
{
    const QString root = v.rootPath();
    if (root == QLatin1String("/"))
        return true;
    if (!v.isValid() || !v.isReady())
        return false;
    for (const char* hidden : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib", "/etc"})
        if (root == QLatin1String(hidden) || root.startsWith(QLatin1String(hidden) + QLatin1Char('/')))
            if (!root.startsWith(QLatin1String("/run/media/")))
                return false;
    return v.device().startsWith("/dev/") || isNetworkFileSystem(v.fileSystemType());
}

QString withoutSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

TForm32::TForm32(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm32>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setUpView();
    setUpMenu();
    connect(ui->DriveComboBox1, &QComboBox::activated, this, &TForm32::DriveComboBox1Change);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm32::TrackBar1Change);
    connect(ui->CheckBox3, &QCheckBox::clicked, this, &TForm32::CheckBox3Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm32::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm32::Button1Click);
    FormCreate();
    host_.commands().add(cmd::kPhotoImportButton, [this] { Mostrar(); });
    host_.keepSettings([this] { CargaRutaPrograma(); }, [this] { return GuardaRutaPrograma(); });
}

TForm32::~TForm32() = default;

void TForm32::setUpView()
{
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QStringLiteral("/"));
    ui->DirectoryListBox1->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        ui->DirectoryListBox1->hideColumn(column);
    connect(ui->DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    showFolder(folders_->filePath(current), false);
            });

    plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    connect(view, &plat::ThumbnailGrid::allDisplayed, this, &TForm32::Update_Numero_Imagenes);
    connect(view, &plat::CheckableThumbnailGrid::checksChanged, this, &TForm32::Update_Numero_Imagenes);
    connect(view, &plat::CheckableThumbnailGrid::filesChanged, this, &TForm32::Update_Numero_Imagenes);
    connect(view, &plat::ThumbnailGrid::contextMenuRequested, this,
            [this](const QPoint& at, int) { PopupMenu1->popup(at); });
}

void TForm32::setUpMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& caption, void (TForm32::*handler)()) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add("Checkseleccin1", QStringLiteral("Marcar  Selección"), &TForm32::Checkseleccin1Click);
    add("DesmarcarSeleccin1", QStringLiteral("Desmarcar Selección"), &TForm32::DesmarcarSeleccin1Click);
    add("N1", QStringLiteral("Marcar todas las imágenes"), &TForm32::N1Click);
    add("Desmarcartodaslasimgenes1", QStringLiteral("Desmarcar todas las imágenes"),
        &TForm32::Desmarcartodaslasimgenes1Click);
    PopupMenu1->addSeparator();

    // The view's styles: rows of details under columns, or thumbnails.
    auto* styles = new QActionGroup(PopupMenu1);
    QAction* details = add("VerDetalles1", QStringLiteral("Ver Detalles"), &TForm32::VerDetalles1Click);
    QMenu* columns = PopupMenu1->addMenu(QStringLiteral("Columnas"));
    columns->setObjectName(QStringLiteral("Columnas1"));
    const struct {
        const char* name;
        const char* caption;
        plat::CheckableThumbnailGrid::DetailColumn column;
    } optional[] = {
        {"ColumnaTamano1", "Tamaño", plat::CheckableThumbnailGrid::DetailColumn::Size},
        {"ColumnaModificado1", "Modificado", plat::CheckableThumbnailGrid::DetailColumn::Modified},
        {"ColumnaCreado1", "Creado", plat::CheckableThumbnailGrid::DetailColumn::Created},
    };
    for (const auto& c : optional) {
        QAction* a = columns->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QLatin1String(c.name));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this, column = c.column](bool on) {
            ui->ImageEnFolderMView1->setDetailColumnVisible(column, on);
        });
    }
    QAction* thumbnails = add("VerMiniaturas1", QStringLiteral("Ver Miniaturas"), &TForm32::VerMiniaturas1Click);
    for (QAction* a : {details, thumbnails}) {
        a->setCheckable(true);
        styles->addAction(a);
    }
    thumbnails->setChecked(true);
    PopupMenu1->addSeparator();
    QAction* erase = add("EliminarArchivos1", QStringLiteral("Eliminar Archivos"), &TForm32::EliminarArchivosClick);
    erase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    erase->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui->ImageEnFolderMView1->addAction(erase);
}

void TForm32::FormCreate()
{
    plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    view->setFileTypesMask(plat::importMaskList());
    // The details' sizes read as the totals beside the view.
    view->setSizeText([](qint64 bytes) { return ProcesosImagen::Transforma_bytes(bytes).trimmed(); });
    view->setTimeTextColour(QColor(228, 255, 0));
    const QString dark = QStringLiteral("background-color: #191919; color: white;");
    ui->DirectoryListBox1->setStyleSheet(QStringLiteral("QTreeView { %1 }").arg(dark));
    ui->DriveComboBox1->setStyleSheet(QStringLiteral("QComboBox { %1 }").arg(dark));
}

void TForm32::Mostrar() { herr::MuestraModal(this, true); }

void TForm32::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm32::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm32::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ui->ImageEnFolderMView1->centerSelected();
}

void TForm32::FormActivate() { rellenaUnidades(); }

void TForm32::rellenaUnidades()
{
    const QSignalBlocker quiet(ui->DriveComboBox1);
    const QString current = ui->DriveComboBox1->currentData().toString();
    ui->DriveComboBox1->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    bool haveRoot = false;
    for (const QStorageInfo& v : volumes) {
        if (!isPhotoVolume(v))
            continue;
        const QString root = v.rootPath();
        haveRoot = haveRoot || root == QLatin1String("/");
        const QString name = v.name().isEmpty() || root == QLatin1String("/") ? root : v.name() + QStringLiteral("  (") + root + QLatin1Char(')');
        ui->DriveComboBox1->addItem(name, root);
    }
    if (!haveRoot)
        ui->DriveComboBox1->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
    const int at = ui->DriveComboBox1->findData(current);
    ui->DriveComboBox1->setCurrentIndex(at >= 0 ? at : 0);
}

void TForm32::reiniciaEtiquetas()
{
    ui->Label3->setText(QStringLiteral("0"));
    ui->Label4->setText(QStringLiteral("0"));
    ui->Label6->setText(QStringLiteral("0.00 Bytes"));
    ui->Label7->setText(QStringLiteral("0.00 Bytes"));
    ui->ImageEnFolderMView1->uncheckAll();
    bytes_totales_dir = 0;
    bytes_totales_checked = 0;
}

void TForm32::textosDeEstilos()
{
    // Our own entries and column titles, in the language of the moment.
    const auto caption = [this](const char* entry, const char* key) {
        if (auto* a = PopupMenu1->findChild<QAction*>(QLatin1String(entry)))
            a->setText(Texto(32, QLatin1String(key)));
    };
    caption("VerDetalles1", "PopupMenu1Sub5");
    caption("VerMiniaturas1", "PopupMenu1Sub7");
    caption("ColumnaTamano1", "Columna_Tamano");
    caption("ColumnaModificado1", "Columna_Modificado");
    caption("ColumnaCreado1", "Columna_Creado");
    if (auto* columns = PopupMenu1->findChild<QMenu*>(QStringLiteral("Columnas1")))
        columns->setTitle(Texto(32, QStringLiteral("PopupMenu1Sub6")));
    ui->ImageEnFolderMView1->setDetailColumnTitles(
        {Texto(32, QStringLiteral("Columna_Nombre")), Texto(32, QStringLiteral("Columna_Tamano")),
         Texto(32, QStringLiteral("Columna_Modificado")), Texto(32, QStringLiteral("Columna_Creado"))});
}

void TForm32::FormShow()
{
    textosDeEstilos();
    rellenaUnidades();
    TrackBar1Change();
    // Thumbnails filtered at the smallest size only (decided now).
    ui->ImageEnFolderMView1->setScalingMode(ui->TrackBar1->value() == 1 ? Qt::SmoothTransformation
                                                                         : Qt::FastTransformation);
    ui->DriveComboBox1->setCurrentIndex(std::max(0, ui->DriveComboBox1->findData(QStringLiteral("/"))));
    SetDirectory(QStringLiteral("/"));
    reiniciaEtiquetas();
    Update_Numero_Imagenes();
}

void TForm32::DriveComboBox1Change()
{
    const QString root = ui->DriveComboBox1->currentData().toString();
    rellenaUnidades();
    ui->ImageEnFolderMView1->clear();
    if (!root.isEmpty())
        SetDirectory(root);
}

bool TForm32::SetDirectory(const QString& folder) { return showFolder(folder, true); }

bool TForm32::showFolder(const QString& folder, bool reveal)
{
    const QString clean = withoutSlash(QDir::cleanPath(folder));
    if (clean.isEmpty() || !QFileInfo(clean).isDir())
        return false;
    const bool changed = clean != directory_ || ui->ImageEnFolderMView1->folder() != clean;
    directory_ = clean;
    {
        const QSignalBlocker quiet(ui->DirectoryListBox1->selectionModel());
        const QModelIndex index = folders_->index(clean);
        if (reveal && index.isValid()) {
            // Set by the program: the tree opens there. A click of the user
            // leaves opening and closing branches to the tree itself.
            ui->DirectoryListBox1->setCurrentIndex(index);
            ui->DirectoryListBox1->scrollTo(index);
            ui->DirectoryListBox1->expand(index);
        }
    }
    if (changed)
        DirectoryListBox1Change();
    return true;
}

void TForm32::DirectoryListBox1Change()
{
    plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    view->clear();
    view->setFolder(directory_);
    view->watchFolder(directory_); // follows the card or folder as it changes
    reiniciaEtiquetas();
    Update_Numero_Imagenes();
}

void TForm32::TrackBar1Change()
{
    const int position = std::clamp(ui->TrackBar1->value(), 1, 6);
    ui->ImageEnFolderMView1->setThumbnailSize(kTamanos[position - 1]);
    ui->ImageEnFolderMView1->centerSelected();
}

void TForm32::Update_Numero_Imagenes()
{
    const plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    const int count = view->imageCount();
    const int ticked = view->checkedCount();
    ui->Label3->setText(QString::number(count));
    ui->Label4->setText(QString::number(ticked));
    bytes_totales_dir = 0;
    bytes_totales_checked = 0;
    if (count == 0) {
        ui->Label6->setText(QStringLiteral("0.00 Bytes"));
        ui->Label7->setText(QStringLiteral("0.00 Bytes"));
    } else {
        for (int i = 0; i < count; ++i) {
            const qint64 size = std::max<qint64>(0, view->fileSize(i));
            bytes_totales_dir += size;
            if (view->isChecked(i))
                bytes_totales_checked += size;
        }
        ui->Label6->setText(ProcesosImagen::Transforma_bytes(bytes_totales_dir).trimmed());
        ui->Label7->setText(ProcesosImagen::Transforma_bytes(bytes_totales_checked).trimmed());
    }
    if (ticked == 0) {
        ui->Button1->setText(Texto(32, QStringLiteral("Button1_NA")));
        ui->Button1->setEnabled(false);
    } else {
        ui->Button1->setEnabled(true);
        ui->Button1->setText(Texto(32, QStringLiteral("Button1_Parte1")) + QLatin1Char(' ') + ui->Label4->text()
                             + QStringLiteral("  ") + Texto(32, QStringLiteral("Button1_Parte2")));
    }
}

void TForm32::Checkseleccin1Click()
{
    ui->ImageEnFolderMView1->setChecked(ui->ImageEnFolderMView1->multiSelectedImagesSorted(), true);
    Update_Numero_Imagenes();
}

void TForm32::DesmarcarSeleccin1Click()
{
    ui->ImageEnFolderMView1->setChecked(ui->ImageEnFolderMView1->multiSelectedImagesSorted(), false);
    Update_Numero_Imagenes();
}

void TForm32::N1Click()
{
    ui->ImageEnFolderMView1->checkAll();
    Update_Numero_Imagenes();
}

void TForm32::Desmarcartodaslasimgenes1Click()
{
    ui->ImageEnFolderMView1->uncheckAll();
    Update_Numero_Imagenes();
}

void TForm32::VerDetalles1Click()
{
    PopupMenu1->findChild<QAction*>(QStringLiteral("VerDetalles1"))->setChecked(true);
    ui->ImageEnFolderMView1->setViewStyle(plat::CheckableThumbnailGrid::ViewStyle::Details);
}

void TForm32::VerMiniaturas1Click()
{
    PopupMenu1->findChild<QAction*>(QStringLiteral("VerMiniaturas1"))->setChecked(true);
    ui->ImageEnFolderMView1->setViewStyle(plat::CheckableThumbnailGrid::ViewStyle::Thumbnails);
}

void TForm32::EliminarArchivosClick()
{
    plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    const QList<int> rows = view->multiSelectedImagesSorted();
    if (rows.isEmpty())
        return;
    QStringList files;
    for (int row : rows)
        files << view->fileName(row);
    const QString question = Texto(32, QStringLiteral("QuestionBox1")).arg(files.size());
    if (plat::dialogs().messageBox(this, windowTitle(), question, plat::MessageIcon::Question,
                                   QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    for (const QString& file : files) {
        // To the trash where the disk has one; a card without one loses the file for good, as asked.
        if (!QFile::moveToTrash(file) && !QFile::remove(file)) {
            host_.log(QStringLiteral("Importación: no se pudo borrar ") + file);
            continue;
        }
        const int row = view->indexOf(file);
        if (row >= 0)
            view->removeImage(row);
    }
    Update_Numero_Imagenes();
}

void TForm32::CheckBox3Click()
{
    const bool on = ui->CheckBox3->isChecked();
    ui->Edit1->setEnabled(on);
    ui->Button2->setEnabled(on);
}

QString TForm32::RutaPrograma() const { return ui->Edit1->text().isEmpty() ? QString() : ui->Edit1->toolTip(); }

void TForm32::PonRutaPrograma(const QString& path)
{
    ui->Edit1->setToolTip(path);
    ui->Edit1->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

void TForm32::Button2Click()
{
    const QString file = plat::dialogs().openFileName(
        this, windowTitle(), QDir::homePath(),
        QStringLiteral("Programas (*);;Free File Sync Batch (*.ffs_batch);;Scripts (*.sh);;*.* (*)"));
    if (!file.isEmpty())
        PonRutaPrograma(file);
}

void TForm32::CargaRutaPrograma()
{
    const QString stored = host_.settings().text(QLatin1String(kSettingColumn), QString());
    if (!stored.isEmpty())
        PonRutaPrograma(stored);
}

DbResult TForm32::GuardaRutaPrograma()
{
    // An empty field keeps what is stored.
    if (ui->Edit1->text().isEmpty())
        return {};
    return host_.settings().setText(QLatin1String(kSettingColumn), ui->Edit1->toolTip());
}

TForm25& TForm32::Progreso()
{
    if (Form25)
        return *Form25;
    if (!ownProgress_)
        ownProgress_ = std::make_unique<TForm25>(host_, this);
    return *ownProgress_;
}

bool TForm32::aceptaPlan(const import::ImportPlan& plan)
{
    const import::PlanCheck check = import::checkPlan(plan, LeeEspacioLibre);
    auto withFiles = [&](const QString& text) {
        QStringList names;
        for (const QString& f : check.files.mid(0, 10))
            names << QFileInfo(f).fileName();
        return text + QStringLiteral("\n\n") + names.join(QLatin1Char('\n'))
               + (check.files.size() > 10 ? QStringLiteral("\n...") : QString());
    };
    switch (check.problem) {
    case import::PlanProblem::None:
        return true;
    case import::PlanProblem::NotEnoughSpace:
        herr::Mensaje(QStringLiteral("Error"), Texto(32, QStringLiteral("MsgBox1")), 3);
        break;
    case import::PlanProblem::FreeSpaceUnknown:
        herr::Mensaje(QStringLiteral("Error"), Texto(32, QStringLiteral("MsgBox2")), 3);
        break;
    case import::PlanProblem::SameFile:
        herr::Mensaje(QStringLiteral("Error"), withFiles(Texto(32, QStringLiteral("MsgBox3"))), 3);
        break;
    case import::PlanProblem::NameClash:
        herr::Mensaje(QStringLiteral("Error"), withFiles(Texto(32, QStringLiteral("MsgBox4"))), 3);
        break;
    }
    host_.log(QStringLiteral("Importación rechazada: %1 bytes, %2 libres").arg(check.needed).arg(check.available));
    return false;
}

void TForm32::Button1Click()
{
    TForm25& progress = Progreso();
    if (progress.CopiaEnMarcha())
        return; // one import at a time
    plat::CheckableThumbnailGrid* view = ui->ImageEnFolderMView1;
    ui->FileListBox1->clear();
    QStringList files;
    for (int row : view->checkedImages()) {
        files << view->fileName(row);
        ui->FileListBox1->addItem(view->fileName(row));
    }
    if (files.isEmpty())
        return;
    const QString chosen = plat::dialogs().existingDirectory(this, windowTitle(), QDir::homePath());
    if (chosen.isEmpty())
        return;
    const QString destination = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    const import::ImportPlan plan = import::planImport(files, destination, ui->CheckBox1->isChecked());
    if (!aceptaPlan(plan))
        return;

    progress.MuestraCarpetas(directory_, destination);
    progress.Plan = plan;
    progress.AbrirEnPrograma = ui->CheckBox2->isChecked();
    progress.ProgramaAlFinal = ui->CheckBox3->isChecked() ? RutaPrograma() : QString();
    progress.AlCerrar = [this] { Update_Numero_Imagenes(); };
    plat::dialogs().execModal(&progress);
}

void TForm32::FormClose()
{
    ui->ImageEnFolderMView1->watchFolder(QString());
    ui->ImageEnFolderMView1->clear();
}

void TForm32::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}
