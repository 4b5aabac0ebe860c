#include "geotag/gpx/Form27_GPX.h"

#include "geotag/common/CGPX.h"
#include "geotag/gpx/ElevationProfile.h"
#include "geotag/gpx/Form34_AplicarGPX.h"
#include "geotag/gpx/GpsBatch.h"
#include "geotag/gpx/GpxTableModels.h"
#include "geotag/gpx/GpxTime.h"
#include "geotag/maps/MapPages.h"
#include "geotag/maps/MapSetup.h"
#include "geotag/maps/MapView.h"
#include "platform/dialogs.h"
#include "platform/metadata/gps.h"
#include "platform/opengl_window.h"
#include "platform/thread_pools.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "platform/window_owner.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form27_GPX.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TForm27* Form27 = nullptr;

namespace {

// Each tick of a run works for about this long, so the window keeps answering.
constexpr int kSliceMs = 10;

// Thumbnail sides of the result view's size bar (positions 1 to 4).
constexpr int kThumbSides[] = {130, 180, 300, 400};

QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

// Why a track could not be read, in the user's language (the log keeps the
// reader's own words).
QString porQueIlegible(const gpx::GpxData& data)
{
    switch (data.problem) {
    case gpx::GpxProblem::Missing: return Texto(27, QStringLiteral("Causa_GPXNoExiste"));
    case gpx::GpxProblem::NotPlainFile: return Texto(27, QStringLiteral("Causa_GPXNoEsFichero"));
    case gpx::GpxProblem::TooLarge: return Texto(27, QStringLiteral("Causa_GPXEnorme"));
    case gpx::GpxProblem::DocumentType: return Texto(27, QStringLiteral("Causa_GPXTipoDocumento"));
    case gpx::GpxProblem::NotGpxXml: return Texto(27, QStringLiteral("Causa_GPXXml")).arg(data.errorLine);
    case gpx::GpxProblem::Unreadable:
    case gpx::GpxProblem::None: break;
    }
    return Texto(27, QStringLiteral("Causa_GPXIlegible"));
}

QString normalizedFolder(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

TForm27::TForm27(ToolHost& host, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm27>())
    , host_(host)
{
    ui->setupUi(this);
    // A window of its own beside the main window, tied to it as the other tool
    // windows are, so that a click on the main window does not bury it (the
    // window system keeps a plain window's stacking apart from its owner's).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    Timer1.setSingleShot(true);
    Timer1.setInterval(1000);
    for (QTimer* timer : {&JvThreadTimer1, &JvThreadTimer2, &JvThreadTimer3})
        timer->setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm27::Timer1Timer);
    connect(&JvThreadTimer1, &QTimer::timeout, this, &TForm27::JvThreadTimer1Timer);
    connect(&JvThreadTimer2, &QTimer::timeout, this, &TForm27::JvThreadTimer2Timer);
    connect(&JvThreadTimer3, &QTimer::timeout, this, &TForm27::JvThreadTimer3Timer);
    connect(&lectura_, &QFutureWatcherBase::finished, this, [this] {
        if (lectura_.property("carga").toInt() == carga_) {
            leyendo_ = false;
            TerminaCarga(lectura_.result());
        }
    });
    setUpViews();
    ActualizaBotonAnalizar();
    // The map (a browser, drawn through OpenGL) is made once the window is on
    // screen; ready for it from the start, the window keeps its native window
    // and with it its modality and the windows tied to it.
    plat::prepareForOpenGlWidgets(this);

    host_.commands().add(cmd::kGpxImportEntry, [this] { ImportarficheroGPX1Click(); });
    host_.commands().addWithFile(cmd::kGpxOpen, [this](const QString& path) {
        if (!path.isEmpty())
            AbreGPX(path);
    });
}

TForm27::~TForm27()
{
    ParaAnalisis();
    scan_.cancel();
    lectura_.waitForFinished();
}

void TForm27::setUpViews()
{
    const QString darkList = QStringLiteral("background-color: #191919; color: white;");
    ui->DirectoryListBox1->setStyleSheet(darkList);
    ui->DriveComboBox1->setStyleSheet(darkList);
    ui->ListView1->setStyleSheet(darkList);
    ui->ListView1->setColumnWidth(0, 170);
    ui->ListView1->setColumnWidth(1, 130);

    carpetas_ = new QFileSystemModel(this);
    carpetas_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    carpetas_->setReadOnly(true);
    carpetas_->setRootPath(QStringLiteral("/"));
    ui->DirectoryListBox1->setModel(carpetas_);
    for (int column = 1; column < carpetas_->columnCount(); ++column)
        ui->DirectoryListBox1->hideColumn(column);
    ui->DirectoryListBox1->setRootIndex(carpetas_->index(QStringLiteral("/")));
    arbol_ = new plat::FolderTreeView(ui->DirectoryListBox1, carpetas_);
    // A folder picked in the tree is under the pointer: the tree stays where it is.
    const auto opened = [this](const QModelIndex& folder) {
        if (!folder.isValid())
            return;
        QScopedValueRollback<bool> picking(eligiendoEnArbol_, true);
        SetDirectorio(carpetas_->filePath(folder));
    };
    connect(ui->DirectoryListBox1, &QTreeView::clicked, this, opened);
    connect(ui->DirectoryListBox1, &QTreeView::activated, this, opened);
    connect(ui->DriveComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { DriveComboBox1Change(); });

    puntos_ = new TrackPointsModel(this);
    puntosTrack_ = new TrackPointsModel(this);
    tracks_ = new TracksModel(this);
    ui->DBGrid2->setModel(puntos_);
    ui->DBGrid1->setModel(puntosTrack_);
    ui->DBGrid3->setModel(tracks_);
    for (QTableView* grid : {ui->DBGrid2, ui->DBGrid1, ui->DBGrid3}) {
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    for (QTableView* grid : {ui->DBGrid2, ui->DBGrid1}) {
        grid->setColumnWidth(0, 95);
        grid->setColumnWidth(1, 95);
        grid->setColumnWidth(2, 70);
    }
    ui->DBGrid3->setColumnWidth(0, 200);
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 2);
    connect(ui->DBGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() < tracks_->tracks().size()) {
                    const gpx::Track& t = tracks_->tracks().at(current.row());
                    puntosTrack_->setPoints(track_.points, t.firstPoint, t.pointCount);
                }
            });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AbrirficheroGPX1 = PopupMenu1->addAction(QStringLiteral("Abrir fichero GPX"));
    AbrirficheroGPX1->setObjectName(QStringLiteral("AbrirficheroGPX1"));
    connect(AbrirficheroGPX1, &QAction::triggered, this, &TForm27::AbrirficheroGPX1Click);
    connect(ui->DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ui->DBGrid2->viewport()->mapToGlobal(at)); });

    plat::ThumbnailGrid* view = ui->ImageEnFolderMView1;
    view->setThumbnailSize({kThumbSides[0], kThumbSides[0]});
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setCaptionProvider([this](int index) {
        return index >= 0 && index < resultados_.size() ? resultados_[index].textoInferior() : QString();
    });
    view->setShrinkCaption(true); // a cut position says nothing
    // Which photo is which: the file name under the position.
    view->setInfoTextProvider([this](int index) {
        return index >= 0 && index < resultados_.size() ? QFileInfo(resultados_[index].path).fileName() : QString();
    });
    view->setDrawHook([this](QPainter& painter, const QRect& cell, const QRect& thumbRect, int index) {
        DibujaResultado(painter, cell, thumbRect, index);
    });
    connect(view, &plat::ThumbnailGrid::imageSelected, this, &TForm27::ImageEnFolderMView1ImageSelect);

    // The count of results takes the room beside the size bar and wraps in
    // it, never widening the window: its words are longer in some languages
    // than in others, and the window must still fit a small screen.
    QSizePolicy countPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    countPolicy.setHorizontalStretch(1);
    ui->Label10->setSizePolicy(countPolicy);
    ui->Label10->setWordWrap(true);
    ui->Label9->setStyleSheet(QStringLiteral("color: #00c000; font-weight: bold;"));
    ui->Label11->setStyleSheet(QStringLiteral("color: #00c000; font-weight: bold;"));
    for (QRadioButton* type : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
        connect(type, &QRadioButton::clicked, this, &TForm27::RadioButton1Click);
    connect(ui->TrackBar2, &QSlider::valueChanged, this, &TForm27::TrackBar2Change);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm27::TrackBar1Change);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TForm27::SpeedButton3Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TForm27::SpeedButton4Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm27::Button1Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm27::Button4Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm27::Button3Click);

    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(24, 24));
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(24, 24));
    ui->Button1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->Button4->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui->Button3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->Button1->setIconSize({32, 32});
    ui->Button4->setIconSize({32, 32});
    ui->Button3->setIconSize({32, 32});
    ui->PageControl1->setTabVisible(3, false);
    ui->Chart1->setVisible(false);
}


void TForm27::Mensaje(const QString& title, const QString& text, int kind)
{
    showProgramMessage(this, title, text, kind);
}

// ---------------------------------------------------------------- entry points

void TForm27::AbreGPX(const QString& path)
{
    if (isVisible())
        FormClose(); // start again on the new file
    ui->Label12->setText(path);
    if (isVisible()) {
        FormShow();
    } else {
        plat::setOwnerWindow(this, host_.mainWindow());
        plat::limitWindowSize(this); // laid out for a large screen
        show();
    }
    raise();
    activateWindow();
}

void TForm27::ImportarficheroGPX1Click()
{
    const QString path = plat::dialogs().openFileName(host_.mainWindow(), QString(), QString(),
                                                      QStringLiteral("GPX (GPS Exchange Format) (*.gpx *.GPX)"));
    if (!path.isEmpty())
        AbreGPX(path);
}

void TForm27::AbrirficheroGPX1Click()
{
    const QString path = plat::dialogs().openFileName(this, QString(), QFileInfo(ui->Label12->text()).path(),
                                                      QStringLiteral("GPX (GPS Exchange Format) (*.gpx *.GPX)"));
    if (path.isEmpty())
        return;
    ParaAnalisis();
    ui->Label12->setText(path);
    setWindowTitle(QStringLiteral("GPX (GPS Exchange Format) - ") + path);
    track_ = {};
    puntos_->setPoints({});
    Timer1.start();
}

// ---------------------------------------------------------------- showing, loading, closing

void TForm27::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm27::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TForm27::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        TextosPropios();
}

void TForm27::TextosPropios()
{
    ui->ListView1->setHeaderLabels({Texto(27, QStringLiteral("ListView1_Imagen")), Texto(27, QStringLiteral("ListView1_Creacion"))});
    ActualizaBotonAnalizar();
    // The count of an analysis on screen is said again in the new language,
    // and so is the step of one running.
    if (!ui->Label10->text().isEmpty())
        PonCuentaGeolocalizadas();
    if (JvThreadTimer1.isActive())
        ui->Label8->setText(Texto(27, QStringLiteral("Label8")));
    else if (JvThreadTimer3.isActive())
        ui->Label8->setText(Texto(27, QStringLiteral("Label8_2")));
}

void TForm27::PonCuentaGeolocalizadas()
{
    ui->Label10->setText(QLatin1Char(' ') + Texto(27, QStringLiteral("Label10")) + QStringLiteral(": ")
                         + QString::number(ui->ImageEnFolderMView1->imageCount()));
}

void TForm27::FormShow()
{
    TextosPropios();
    ui->PageControl1->setCurrentIndex(0);
    ui->Chart1->clear();
    ui->Chart1->setVisible(false);
    ui->Label8->setVisible(true);
    ui->ProgressBar1->setVisible(true);
    ui->ImageEnFolderMView1->clear();
    resultados_.clear();
    ui->Panel2->setVisible(true);
    ui->SpeedButton3->setVisible(true);
    ui->SpeedButton4->setVisible(false);
    ui->ComboBox1->setCurrentIndex(2);
    ui->ComboBox2->setCurrentIndex(0);
    ui->Button3->setEnabled(false);
    ui->PageControl1->setTabVisible(3, false);
    ui->Button1->setEnabled(false);
    n_imagenes = 0;
    n_waypoints = 0;
    Timer1.start();
    setWindowTitle(QStringLiteral("GPX (GPS Exchange Format) - ") + ui->Label12->text());
}

void TForm27::Timer1Timer()
{
    Timer1.stop();
    SetDirectorio(host_.currentFolder());
    track_ = {};
    puntos_->setPoints({});
    puntosTrack_->setPoints({});
    tracks_->setTracks({});
    // A long track is read off the interface thread.
    lectura_.setProperty("carga", ++carga_);
    leyendo_ = true;
    lectura_.setFuture(QtConcurrent::run(&plat::probePool(), gpx::readGpxFile, ui->Label12->text()));
    ActualizaBotonAnalizar();
}

void TForm27::TerminaCarga(const gpx::GpxData& data)
{
    track_ = data;
    if (!data.ok) {
        host_.log(QStringLiteral("GPX: ") + ui->Label12->text() + QStringLiteral(": ") + data.error);
        // Nothing of the previous track may stay: its counts, its root
        // attributes, and results that "Establecer GPS" would write.
        VaciaTrack();
        VaciaResultados();
        ActualizaBotonAnalizar();
        Mensaje(QStringLiteral("Error"), Texto(27, QStringLiteral("MsgBoxGPXIlegible")) + QStringLiteral("\n\n") + porQueIlegible(data), 3);
        return;
    }
    const gpx::RootAttributes& root = data.root;
    const std::pair<const std::optional<QString>*, QLineEdit*> edits[] = {
        {&root.version, ui->Edit1}, {&root.creator, ui->Edit2}, {&root.xmlnsXsi, ui->Edit3},
        {&root.xmlns, ui->Edit4},   {&root.schemaLocation, ui->Edit5}};
    for (const auto& [value, edit] : edits)
        if (*value)
            edit->setText(**value);

    puntos_->setPoints(track_.points);
    tracks_->setTracks(track_.tracks);
    if (!track_.tracks.isEmpty())
        ui->DBGrid3->setCurrentIndex(tracks_->index(0, 0));
    const int points = int(track_.points.size());
    n_waypoints = points;
    ui->PageControl1->setTabText(0, QStringLiteral("WayPoints ( %1 )").arg(points));
    ui->PageControl1->setTabText(1, QStringLiteral("Tracks ( %1 )").arg(track_.tracks.size()));
    ui->Label6->setText(QString::number(points));
    ActualizaBotonAnalizar();
    // The map opens on the last point of the track.
    if (points > 0)
        GPX_WebHTML_Genera(track_.points.last().lat, track_.points.last().lon);
    else
        GPX_WebHTML_Genera(QString(), QString());
    if (data.refusedPoints > 0) {
        const QString count = QString::number(data.refusedPoints);
        host_.log(QStringLiteral("GPX: %1 puntos descartados, el primero: %2").arg(count, data.firstRefused));
        Mensaje(QStringLiteral("Info"), Texto(27, QStringLiteral("MsgBoxPuntosRechazados")).arg(count, data.firstRefused), 0);
    }
}

void TForm27::FormClose()
{
    ParaAnalisis();
    Timer1.stop();
    ++carga_; // a read still under way belongs to no load now
    leyendo_ = false;
    JvThreadTimer2.stop();
    scan_.cancel();
    fotosEnCurso_.clear();
    fotos_.clear();
    ui->ListView1->clear();
    ui->ProgressBar2->setVisible(false);
    directorio_.clear(); // the next load lists the folder again
    carpetaElegida_ = {};
    ui->Label7->setText(QStringLiteral("0"));
    VaciaTrack();
    ui->Label12->clear();
    n_imagenes = 0;
}

void TForm27::VaciaTrack()
{
    ui->Label6->setText(QStringLiteral("0"));
    ui->PageControl1->setTabText(0, QStringLiteral("WayPoints"));
    ui->PageControl1->setTabText(1, QStringLiteral("Tracks"));
    for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        edit->clear();
    track_ = {};
    puntos_->setPoints({});
    puntosTrack_->setPoints({});
    tracks_->setTracks({});
    n_waypoints = 0;
}

void TForm27::VaciaResultados()
{
    ParaAnalisis();
    ui->ImageEnFolderMView1->clear();
    resultados_.clear();
    ui->Label10->clear();
    ui->Chart1->clear();
    ui->Button3->setEnabled(false);
    ui->Button4->setVisible(false);
    ui->Button1->setVisible(true);
}

// ---------------------------------------------------------------- counts and the start button

void TForm27::ActualizaBotonAnalizar()
{
    ui->Button1->setText(Texto(27, QStringLiteral("Button1_parte1")) + QLatin1Char(' ') + QString::number(n_imagenes)
                         + QLatin1Char(' ') + Texto(27, QStringLiteral("Button1_parte2")) + QLatin1Char(' ')
                         + QString::number(n_waypoints) + QStringLiteral(" WayPoints"));
    ui->Button1->setEnabled(n_waypoints > 0 && n_imagenes > 0 && !Escaneando() && !Cargando() && !Analizando());
}

// ---------------------------------------------------------------- folders and the photo scan

void TForm27::DriveComboBox1Change()
{
    const QString root = ui->DriveComboBox1->currentData().toString();
    if (!root.isEmpty() && !(directorio_ == root || directorio_.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))))
        SetDirectorio(root);
}

bool TForm27::SetDirectorio(const QString& folder)
{
    const QString target = normalizedFolder(folder);
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return false;
    // The drive list: the volumes a user keeps photos on.
    const QSignalBlocker block(ui->DriveComboBox1);
    ui->DriveComboBox1->clear();
    QString current;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString rootPath = volume.rootPath();
        const bool user = rootPath == QLatin1String("/") || rootPath.startsWith(QLatin1String("/media/"))
            || rootPath.startsWith(QLatin1String("/mnt/")) || rootPath.startsWith(QLatin1String("/run/media/"))
            || rootPath.startsWith(QLatin1String("/home"));
        if (!volume.isValid() || !user || ui->DriveComboBox1->findData(rootPath) >= 0)
            continue;
        ui->DriveComboBox1->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), rootPath, rootPath);
        if ((target == rootPath || target.startsWith(rootPath == QLatin1String("/") ? rootPath : rootPath + QLatin1Char('/')))
            && rootPath.size() >= current.size())
            current = rootPath;
    }
    ui->DriveComboBox1->setCurrentIndex(ui->DriveComboBox1->findData(current));

    arbol_->show(target, !eligiendoEnArbol_);
    if (target == directorio_)
        return true;
    directorio_ = target;
    carpetaElegida_ = plat::InPlaceFolderGrant(target);
    DirectoryListBox1Change();
    return true;
}

void TForm27::DirectoryListBox1Change()
{
    ui->ListView1->clear();
    ui->Label7->setText(QStringLiteral("0"));
    fotosEnCurso_.clear();
    scan_.start(directorio_);
    ui->ProgressBar2->setMaximum(std::max(0, scan_.total() - 1));
    ui->ProgressBar2->setValue(0);
    JvThreadTimer2.start();
    ActualizaBotonAnalizar();
}

void TForm27::AddPhotoItem(const gpx::ScannedPhoto& photo)
{
    auto* item = new QTreeWidgetItem(ui->ListView1);
    item->setText(0, photo.fileName);
    item->setToolTip(0, photo.path);
    if (photo.capture) {
        item->setText(1, gpx::listText(*photo.capture));
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    } else {
        if (photo.readable)
            item->setText(1, QStringLiteral("00/00/0000 00:00:00"));
        item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        if (photo.hasExif)
            host_.log(QStringLiteral("SIN FECHA DE CAPTURA"));
    }
}

void TForm27::JvThreadTimer2Timer()
{
    ui->ProgressBar2->setVisible(true);
    const QDeadlineTimer deadline(kSliceMs);
    while (!scan_.finished() && !deadline.hasExpired()) {
        const QList<gpx::ScannedPhoto> ready = scan_.takeReady(64);
        if (ready.isEmpty())
            break; // the rest is still being read
        for (const gpx::ScannedPhoto& photo : ready) {
            AddPhotoItem(photo);
            fotosEnCurso_.append(photo);
        }
        ui->ProgressBar2->setValue(scan_.delivered() - 1);
    }
    if (!scan_.finished())
        return;
    JvThreadTimer2.stop();
    ui->ProgressBar2->setValue(0);
    ui->ProgressBar2->setVisible(false);
    ui->Label7->setText(QString::number(scan_.total()));
    fotos_ = std::exchange(fotosEnCurso_, {});
    n_imagenes = int(fotos_.size());
    ActualizaBotonAnalizar();
    QStringList unreadable;
    for (const gpx::ScannedPhoto& photo : std::as_const(fotos_))
        if (!photo.readable)
            unreadable << photo.fileName;
    if (!unreadable.isEmpty()) {
        host_.log(QStringLiteral("GPX: fotos ilegibles: ") + unreadable.join(QStringLiteral(", ")));
        Mensaje(QStringLiteral("Error"), Texto(4, QStringLiteral("MsgBox1")) + QStringLiteral("\n\n") + unreadable.join(QLatin1Char('\n')), 3);
    }
}

// ---------------------------------------------------------------- the analysis

void TForm27::Button1Click()
{
    if (ui->Label6->text() == QLatin1String("0") || ui->Label7->text() == QLatin1String("0")) {
        plat::ShowMessage(QStringLiteral("Es necesario que el GPX tenga waypoints y elegir las imágenes para analizar"));
        return;
    }
    if (Analizando())
        return;
    // The photos of the last scan, with their full paths as they are now:
    // a folder change during the run cannot move a result to another file.
    QList<gpx::PhotoToMatch> photos;
    photos.reserve(fotos_.size());
    for (const gpx::ScannedPhoto& photo : std::as_const(fotos_))
        photos.append({photo.path, photo.capture});
    const gpx::GpxAnalysis::Options options{gpx::hourCorrectionOfChoice(ui->ComboBox1->currentIndex()),
                                            gpx::toleranceOfChoice(ui->ComboBox2->currentIndex())};
    analisis_ = std::make_unique<gpx::GpxAnalysis>(gpx::TrackIndex::defaultPath(), track_.points, photos, options,
                                                   [this](const QString& line) { host_.log(line); });
    if (!CGPX::GPX_Indexa_WayPoints(host_, *analisis_, this)) {
        analisis_.reset();
        return;
    }
    ui->Label8->setText(Texto(27, QStringLiteral("Label8")));
    ui->Label10->clear();
    ui->ProgressBar1->setMaximum(std::max(1, analisis_->pointCount()));
    ui->ProgressBar1->setValue(0);
    ui->PageControl1->setTabVisible(3, true);
    ui->PageControl1->setCurrentIndex(3);
    ui->Chart1->setVisible(false);
    ui->Label8->setVisible(true);
    ui->ProgressBar1->setVisible(true);
    QVector<std::optional<int>> heights;
    heights.reserve(track_.points.size());
    for (const gpx::TrackPoint& point : std::as_const(track_.points))
        heights.append(gpx::wholeMetres(point.ele));
    ui->Chart1->setHeights(std::move(heights));
    ui->ImageEnFolderMView1->clear();
    resultados_.clear();
    // "Cancelar" takes the place of "Analizar": never both at once, not even
    // for a moment, or the window would widen to hold both and stay so.
    ui->Button1->setVisible(false);
    ui->Button4->setVisible(true);
    ui->Button3->setEnabled(false);
    JvThreadTimer1.start();
    ActualizaBotonAnalizar();
}

void TForm27::JvThreadTimer1Timer()
{
    if (enPaso_ || !analisis_)
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    const auto phase = analisis_->step(QDeadlineTimer(kSliceMs), nullptr);
    ui->ProgressBar1->setValue(analisis_->pointsIndexed());
    if (phase == gpx::GpxAnalysis::Phase::Indexing)
        return;
    JvThreadTimer1.stop();
    ui->ProgressBar1->setValue(0);
    if (phase == gpx::GpxAnalysis::Phase::Failed) {
        host_.log(QStringLiteral("QX_GPX_Index: ") + analisis_->error());
        analisis_.reset();
        FinalizaVista();
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox4")), 3);
        return;
    }
    ui->Label8->setText(Texto(27, QStringLiteral("Label8_2")));
    ui->ProgressBar1->setMaximum(std::max(1, analisis_->photoCount()));
    JvThreadTimer3.start();
}

void TForm27::JvThreadTimer3Timer()
{
    if (enPaso_ || !analisis_)
        return;
    QScopedValueRollback<bool> inTick(enPaso_, true);
    QList<gpx::MatchResult> found;
    const auto phase = analisis_->step(QDeadlineTimer(kSliceMs), &found);
    for (const gpx::MatchResult& result : std::as_const(found))
        Set_Imagen(result);
    ui->ProgressBar1->setValue(analisis_->photosLookedUp());
    if (phase == gpx::GpxAnalysis::Phase::Matching)
        return;
    JvThreadTimer3.stop();
    const bool failed = phase == gpx::GpxAnalysis::Phase::Failed;
    if (failed)
        host_.log(QStringLiteral("QX_GPX_Index: ") + analisis_->error());
    analisis_.reset();
    ui->ProgressBar1->setValue(0);
    FinalizaVista();
    if (failed)
        Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
}

void TForm27::Set_Imagen(const gpx::MatchResult& result)
{
    resultados_.append({result.path, result.match.state, result.match.lat, result.match.lon, std::nullopt});
    ui->ImageEnFolderMView1->appendImage(result.path);
}

QString TForm27::TextoEstado(gpx::MatchState estado) const
{
    switch (estado) {
    case gpx::MatchState::Exacta: return ui->Estado_EXACTA->text();
    case gpx::MatchState::Aproximada: return ui->Estado_APROXIMADA->text();
    case gpx::MatchState::Modificada: return ui->Estado_MODIFICADA->text();
    }
    return {};
}

void TForm27::FinalizaVista()
{
    PonCuentaGeolocalizadas();
    ui->Label8->setVisible(false);
    ui->ProgressBar1->setVisible(false);
    ui->Chart1->setVisible(true);
    ui->Button3->setEnabled(ui->ImageEnFolderMView1->imageCount() > 0);
    ui->Button4->setVisible(false);
    ui->Button1->setVisible(true);
    ActualizaBotonAnalizar();
}

void TForm27::ParaAnalisis()
{
    JvThreadTimer1.stop();
    JvThreadTimer3.stop();
    if (analisis_)
        analisis_->cancel();
    analisis_.reset();
}

void TForm27::Button4Click()
{
    // The photo scan of a folder picked meanwhile goes on: it is not part of the analysis.
    ParaAnalisis();
    ui->ProgressBar1->setValue(0);
    FinalizaVista();
    Mensaje(QStringLiteral("Info"), Texto(27, QStringLiteral("MsgBox1")), 0);
}

void TForm27::Button3Click()
{
    if (!Form34 || resultados_.isEmpty())
        return;
    QList<gpx::GpsWrite> writes;
    for (const Resultado& r : std::as_const(resultados_))
        writes.append({r.path, r.textoInferior()});
    const gpx::GpsApplySummary summary = Form34->Aplicar(writes, [this](int index) { ResultadoEscrito(index); });
    host_.log(QStringLiteral("GPS escrito: %1, sin escribir: %2").arg(summary.written.size()).arg(summary.notWritten.size()));
    for (const QString& path : summary.notWritten)
        host_.log(QStringLiteral("GPS sin escribir: ") + path);
}

void TForm27::ResultadoEscrito(int index)
{
    if (index < 0 || index >= resultados_.size())
        return;
    resultados_[index].conGps.reset(); // read again when drawn
    ui->ImageEnFolderMView1->updateImage(index);
}

// ---------------------------------------------------------------- the result view

void TForm27::DibujaResultado(QPainter& painter, const QRect& cell, const QRect& thumbRect, int index)
{
    if (index < 0 || index >= resultados_.size())
        return;
    Resultado& r = resultados_[index];
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QRect top(cell.left() + 4, cell.top() + 2, cell.width() - 26, painter.fontMetrics().height());
    painter.fillRect(top, QColor(0x33, 0x33, 0x35));
    painter.setPen(QColor(0x61, 0x6B, 0xC8));
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, TextoEstado(r.estado));
    painter.restore();
    Q_UNUSED(thumbRect);
    if (!r.conGps)
        r.conGps = meta::hasGps(r.path);
    if (*r.conGps) {
        static const QPixmap mark(QStringLiteral(":/images/GPS.png"));
        painter.drawPixmap(cell.left() + ui->ImageEnFolderMView1->thumbWidth() - 18, cell.top() + 2, mark);
    }
}

void TForm27::ImageEnFolderMView1ImageSelect(int index)
{
    if (index < 0 || index >= resultados_.size())
        return;
    GPX_WebHTML_Genera(resultados_[index].lat, resultados_[index].lon);
}

void TForm27::TrackBar1Change()
{
    const int side = kThumbSides[std::clamp(ui->TrackBar1->value(), 1, 4) - 1];
    ui->ImageEnFolderMView1->setThumbnailSize({side, side});
    ui->ImageEnFolderMView1->centerSelected();
}

void TForm27::SpeedButton3Click()
{
    ui->Panel2->setVisible(false);
    ui->SpeedButton3->setVisible(false);
    ui->SpeedButton4->setVisible(true);
}

void TForm27::SpeedButton4Click()
{
    ui->Panel2->setVisible(true);
    ui->SpeedButton3->setVisible(true);
    ui->SpeedButton4->setVisible(false);
}

// ---------------------------------------------------------------- the map

void TForm27::GPX_WebHTML_Genera(const QString& lat, const QString& lon)
{
    ui->Label9->setText(lat);
    ui->Label11->setText(lon);
    maps::applySettings(host_);
    const QString page = maps::singleMarkerPage(lat, lon, ZoomMapa(), TipoMapa());
    if (!CGPX::EscribePaginaMapa(*ui->HTML_FINAL, {page}, QStringLiteral("map.html"), *Mapa()))
        host_.log(QStringLiteral("GPX: the map page could not be written"));
}

maps::MapView* TForm27::Mapa()
{
    if (!mapa_) {
        // The browser starts with the first page, not with the window.
        auto* layout = new QVBoxLayout(ui->WebBrowser1);
        layout->setContentsMargins(0, 0, 0, 0);
        mapa_ = new maps::MapView(ui->WebBrowser1);
        mapa_->setObjectName(QStringLiteral("MapaGPX"));
        layout->addWidget(mapa_);
        connect(mapa_, &maps::MapView::inputsChanged, this,
                [this](const QString& lat, const QString& lng, const QString&) { PosicionMapa(lat, lng); });
    }
    return mapa_;
}

QString TForm27::TipoMapa() const
{
    for (QRadioButton* type : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
        if (type->isChecked())
            return type->text();
    return QStringLiteral("HYBRID");
}

int TForm27::ZoomMapa() const { return ui->TrackBar2->value(); }

void TForm27::RadioButton1Click() { GPX_WebHTML_Genera(ui->Label9->text(), ui->Label11->text()); }

void TForm27::TrackBar2Change() { GPX_WebHTML_Genera(ui->Label9->text(), ui->Label11->text()); }

void TForm27::PosicionMapa(const QString& latValue, const QString& lngValue)
{
    if (latValue.isEmpty() || lngValue.isEmpty())
        return;
    if (latValue == ui->Label9->text() && lngValue == ui->Label11->text())
        return;
    const QString lat = latValue.left(10);
    const QString lon = lngValue.left(10);
    const int selected = ui->ImageEnFolderMView1->selectedIndex();
    if (selected >= 0 && selected < resultados_.size()) {
        Resultado& r = resultados_[selected];
        r.estado = gpx::MatchState::Modificada;
        r.lat = lat;
        r.lon = lon;
        ui->ImageEnFolderMView1->viewport()->update();
    }
    ui->Label9->setText(lat);
    ui->Label11->setText(lon);
}
