#include "mainwindow/Unit1.h"

#include "mainwindow/MainWindowHost.h"
#include "mainwindow/update/Form15b_Actualizador.h"
#include "mainwindow/update/IndyPHP_Control.h"
#include "mainwindow/update/Internet.h"
#include "platform/dialogs.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/metadata/debug_log.h"
#include "platform/window_placement.h"
#include "services/ProcesosImagen.h"
#include "services/ScratchFiles.h"
#include "services/StorageTrouble.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <climits>

TForm1* Form1 = nullptr;
bool Load_QXP = false;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , settings_(std::make_unique<SettingsStore>())
    , catalogue_(std::make_unique<CatalogueService>())
    , carpeta_(std::make_unique<FolderService>(*catalogue_))
    , ui(std::make_unique<Ui::TForm1>())
    , Marcas(catalogue_->marks())
{
    host_ = std::make_unique<MainWindowHost>(*this);
    // Metadata diagnostics come from any thread; the application object
    // outlives every window, so the line is handed over through it.
    meta::setDebugLog([](const QString& line) {
        QMetaObject::invokeMethod(
            qApp, [line] { if (Form1) Form1->Log(line); }, Qt::QueuedConnection);
    });
    ProcesosImagen::SetModoPortableSource([this] { return Modo_Portable; });
    ui->setupUi(this);
    Argumentos = QCoreApplication::arguments().mid(1);

    // The catalogue's name may change during the run (FormCreate, a file that cannot be replaced).
    catalogue_->setPathSource([this] { return catalogPath(); });
    connect(catalogue_.get(), &CatalogueService::marksChanged, this, &TForm1::onMarksChanged);
    // A label colour held by the store shows in the bands at the next paint.
    connect(settings_.get(), &SettingsStore::labelColoursChanged, this, &TForm1::gridRepaintAll);
    settings_->loadLabelColours();
    // The swatches follow the colours once the options window loads or saves them, not each pick.
    connect(settings_.get(), &SettingsStore::labelColoursSettled, this, &TForm1::Pinta_Colores_Etiquetas);

    Timer1.setInterval(1);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::JvThreadTimer1Timer);
    Timer2.setInterval(60000);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    Indexador.setLineSink([this](const QString& line) { Log(line); });
    Indexador.setInsertFailedReport([this] {
        // A full disk is told once a run, with the folder; the blocks after it fail alike.
        if (Indexador.lastCause() != DbCause::Other) {
            Log(QStringLiteral("Error BDD ") + Indexador.lastError());
            if (!Indexador.lastCauseSeenBefore())
                Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox4")) + QStringLiteral("\n\n")
                                                     + storage_trouble::message(Indexador.lastCause(), Indexador.database()),
                        3);
            return;
        }
        if (!Indexador.lastError().isEmpty())
            plat::ShowMessage(QStringLiteral("Error BDD ") + Indexador.lastError());
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox4")), 3);
    });

    setUpFolderTree();
    setUpMenus();
    setUpInfoPanel();
    resize(1280, 800);
    plat::limitWindowSize(this); // the size it gets back when no longer maximised
    setWindowState(Qt::WindowMaximized);

    FormCreate();
    Timer2.start();
    setUpDrops();
    setUpRotation();
}

TForm1::~TForm1()
{
    Timer1.stop();
    Timer2.stop();
    ProcesosImagen::SetModoPortableSource({});
}

QString TForm1::catalogPath() const { return ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), Nombre_BDD_Trabajo); }

QString TForm1::configPath() const { return settings_->path(); }

namespace {

// The closing statement of a large folder runs to megabytes, and laying out
// even a few thousand characters in the memo costs milliseconds: the memo
// keeps the head of a long line.
QString memoLine(const QString& line)
{
    constexpr qsizetype kLongestMemoLine = 2000;
    if (line.size() <= kLongestMemoLine)
        return line;
    return line.left(kLongestMemoLine) + QStringLiteral(" ... [+%1]").arg(line.size() - kLongestMemoLine);
}

} // namespace

void TForm1::Log(const QString& line) { ui->Memo1->appendPlainText(memoLine(line)); }

void TForm1::Log(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // One append for many lines costs about what one line does.
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines)
        shown.append(memoLine(line));
    ui->Memo1->appendPlainText(shown.join(QLatin1Char('\n')));
}

void TForm1::FormCreate()
{
    // This run's scratch files are listed under its owner lock before they are
    // made; those of runs that ended without cleaning up (a crash, a kill) go.
    const QString temp = ProcesosImagen::GetWinTemp();
    if (!temp.isEmpty()) {
        temporales_ = std::make_unique<ScratchFiles>(temp);
        if (!temporales_->isOwner())
            Log(QStringLiteral("Sin bloqueo de propietario en ") + temp);
    }
    Nombre_BDD_Trabajo = ProcesosImagen::Dame_QXFileListRnd();
    Nombre_Mapa = QStringLiteral("QXMAP-") + QString::number(QRandomGenerator::global()->bounded(999999999));
    if (temporales_)
        temporales_->own({Nombre_BDD_Trabajo, Nombre_Mapa});
    Log(QStringLiteral("QXFILELIST: ") + catalogPath());
    if (!temp.isEmpty())
        for (const QString& left : ScratchFiles::removeLeftovers(temp))
            Log(QStringLiteral("Temporal abandonado, borrado: ") + left);

    Titulo_Ventana = Modo_Portable ? QStringLiteral("Orvinta 64 Bits - Beta Portable") : QStringLiteral("Orvinta 64 Bits - Beta");
    setWindowTitle(Titulo_Ventana);
    ui->Panel10->setVisible(Modo_Debug);
    // Statements of thousands of rows land in the memo: unwrapped lines keep that cheap.
    ui->Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    updateSelectedLabel();

    gridApplyLook();
    // Dark lists as the rest of the program.
    const QString darkList = QStringLiteral("background-color: #191919; color: #ffffff;");
    ui->DirectoryListBox1->setStyleSheet(darkList);
    ui->DriveComboBox1->setStyleSheet(darkList);
    ui->ListBox2->setStyleSheet(darkList);

    FileListBox1.setMask(plat::photoMaskPatterns());
    gridSetFileTypesMask(plat::photoMaskList());
    carpeta().setFileTypeMask(plat::photoMaskList());
    ui->Label3->setText(QString::number(gridThumbSize_.height()) + QStringLiteral(" px "));
    Load_QXP = false;

    const QString stale = catalogPath();
    if (QFileInfo::exists(stale) && !QFile::remove(stale))
        reportStartupDatabaseError();

    Consejo_Actual = QStringLiteral("Tip1");
    ui->Label2->setText(Texto(100, QStringLiteral("Tip1")));
    // Only a command that has its work behind it may be offered.
    const QString photoshopEntry = QStringLiteral("AbrirconPhotoshop1");
    menuEntry(photoshopEntry)->setEnabled(Comandos.contains(photoshopEntry) && ProcesosImagen::IsPhotoshopInstalled());

    if (!Actualiza_Carpetas_Favoritas())
        reportStartupDatabaseError();

    const bool online = Internet::CheckeaConexion();
    ui->Image14->setVisible(online);
    ui->Image13->setVisible(!online);
}

void TForm1::reportStartupDatabaseError()
{
    // The program's message box is created after this window: use the system one.
    MensajeSistema(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")));
}

// ---- Settings ----

int TForm1::readIntSetting(const QString& column, int fallback, int min, int max)
{
    // A damaged or failed value must not stop the start-up half-way.
    if (const std::optional<int> value = settings().integer(column, min, max))
        return *value;
    Log(QStringLiteral("Ajuste no válido en ") + column + QStringLiteral(": '")
        + settings().text(column, QStringLiteral("FALLO!")) + QStringLiteral("'"));
    return fallback;
}

void TForm1::keepToolSettings(std::function<void()> load, std::function<DbResult()> save)
{
    toolSettings_.push_back({std::move(load), std::move(save)});
}

void TForm1::FormShow()
{
    shown_ = true;
    if (settings().text(QStringLiteral("primera_ejecucion"), QString()) == QLatin1String("0"))
        Seleccion_Idioma();

    const int size = readIntSetting(QStringLiteral("display_size"), 2, 1, 6);
    ui->TrackBar1->setValue(size); // a change of position runs TrackBar1Change

    const bool info = readIntSetting(QStringLiteral("ventana_info"), 1, INT_MIN, INT_MAX) != 0;
    ui->Ventanadeinformacin1->setChecked(info);
    ui->Panel6->setVisible(info);

    if (readIntSetting(QStringLiteral("ventana_archivos"), 1, INT_MIN, INT_MAX) != 0)
        SpeedButton4Click();
    else
        SpeedButton3Click();

    // The tool windows' own settings (the import window's program).
    for (const ToolSettings& kept : toolSettings_)
        if (kept.load)
            kept.load();

    ui->PageControl2->setCurrentIndex(readIntSetting(QStringLiteral("histograma"), 0, 0, 4));

    // TrackBar1Change sets the filters too, but only when the position changed.
    const ThumbSizeStep& step = kThumbSizeSteps[ui->TrackBar1->value() - 1];
    gridSetThumbSize(QSize(step.width, step.height), step.fastFilter);

    Rellena_Submenu_Recientes();
    Pinta_Negro_Form3();

    ui->ColorBox1->clear();
    ui->ComboBoxEx1->setEnabled(false);

    PNGEstrellaBN = QPixmap(QStringLiteral(":/images/ESTRELLABN.png"));
    PNGEstrellaCOLOR = QPixmap(QStringLiteral(":/images/ESTRELLACOLOR.png"));
    setStarPictures(0);
    Una_Estrella_Seleccionada = false;

    ui->Label1->setText(QStringLiteral("Ver ") + ProcesosImagen::Dame_Version_Formateada(Version_Programa));

    Traduce_Todo();
    openStartFolder();

    if (Internet::CheckeaConexion())
        Comprobar_Actualizaciones();
}

void TForm1::setStarPictures(int filled)
{
    QLabel* const stars[] = {ui->Image10, ui->Image9, ui->Image8, ui->Image7, ui->Image6};
    for (int i = 0; i < 5; ++i)
        stars[i]->setPixmap(i < filled ? PNGEstrellaCOLOR : PNGEstrellaBN);
}

void TForm1::openStartFolder()
{
    if (Argumentos.size() == 1) {
        const QString argument = Argumentos.first();
        const QFileInfo info(argument);
        if (info.isFile()) {
            if (QLatin1Char('.') + info.suffix().toUpper() == QLatin1String(".QXP")) {
                // A project that could not be opened leaves the usual folder on screen.
                if (!Abrir_Proyecto(false, info.absoluteFilePath()) && Directory().isEmpty())
                    openUsualStartFolder();
                return;
            }
            if (SetDirectory(info.absolutePath()))
                return;
        } else if (SetDirectory(argument)) {
            return;
        }
        // Said, not passed over: the usual folder is shown instead.
        Log(QStringLiteral("No existe: ") + argument);
        const QList<QByteArray> raw = plat::rawArguments();
        const bool garbled = argument.contains(QChar::ReplacementCharacter);
        const QString shown = garbled && raw.size() == 1 && QFile::decodeName(raw.first()) == argument
            ? plat::displayName(raw.first())
            : argument;
        openUsualStartFolder();
        Mensaje(QStringLiteral("Orvinta"),
                Texto(1, garbled ? QStringLiteral("MsgBoxArgumentoIlegible") : QStringLiteral("MsgBoxArgumentoNoExiste"))
                    + QLatin1Char('\n') + shown,
                0);
        return;
    }
    openUsualStartFolder();
}

void TForm1::openUsualStartFolder()
{
    const QString last = settings().text(QStringLiteral("ultimo_directorio"), QString());
    if (!last.isEmpty() && SetDirectory(last))
        return;
    // A missing last folder falls back to Pictures, and that to the home folder.
    if (!SetDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)))
        SetDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

void TForm1::FormClose() { cierra(true); }

void TForm1::CierraSinPreguntas()
{
    // Also while a close waits on its offer to save: that close is not taken up again.
    if (!closeDone_)
        cierra(false);
}

void TForm1::cierra(bool preguntar)
{
    closed_ = true;
    // The update window (and a download it runs) ends before anything else.
    if (consultaArranque_)
        consultaArranque_->cancel();
    if (Form15 && Form15->isVisible())
        Form15->reject();
    stopIndexing();
    // Photos waiting for a turn stay as they are; the one being turned is
    // waited for (its file is whole, turned or not) and its size written.
    if (Giros)
        Giros->detiene();
    // Nothing of the folder is written into the catalogue from here on.
    carpeta().stop();
    const QString catalog = catalogPath();
    const QString map = ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), Nombre_Mapa);
    if (preguntar && QFileInfo::exists(catalog))
        Guardar_Proyecto(0);
    if (closeDone_)
        return; // the system asked to end while the offer to save was open
    closeDone_ = true;

    gridClear();
    PNGEstrellaBN = QPixmap();
    PNGEstrellaCOLOR = QPixmap();
    QFile::remove(catalog);
    QFile::remove(catalog + QStringLiteral("-journal"));
    QFile::remove(map);

    writeSettingsAtClose(preguntar);
    temporales_.reset();
}

void TForm1::Timer2Timer()
{
    static const char* const tips[] = {"Tip1", "Tip2", "Tip3", "Tip4", "Tip5"};
    const int n = int(QRandomGenerator::global()->bounded(5u));
    Consejo_Actual = QLatin1String(tips[n]);
    muestraConsejo();
}

void TForm1::muestraConsejo() { ui->Label2->setText(Texto(100, Consejo_Actual)); }

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_)
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing cannot be refused; it runs once.
    if (!closed_)
        FormClose();
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}
