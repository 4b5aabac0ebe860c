/*
 * Runs the watermark window: it lists the selected JPEG photos, reads the current one on the
 * decode pool, and redraws the watermark over a copy of it whenever a control changes. Most
 * control handlers set a field or a control and call Dibuja, which either starts an asynchronous
 * read (onPreviewLoaded then composes) or composes at once from the cached previewBase_. The batch
 * is started through IniciaLote, which the options window calls; its per-photo and finished
 * signals drive the progress bar, the list, the log and the end messages. For an overwrite batch a
 * guard from the host is held from before the start until the batch ends or fails to start.
 * Closing the window cancels a running batch and waits for it.
 */
#include "tools/watermark/Form17_MarcaDeAgua.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/file_rename.h"
#include "platform/jpeg_codec.h"
#include "platform/thread_pools.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "tools/common/Mensajes.h"
#include "tools/common/PhotoView.h"
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"
#include "tools/watermark/WatermarkRenderer.h"
#include "ui_Form17_MarcaDeAgua.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QIntValidator>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

TForm17* Form17 = nullptr;

using herr::Texto;

namespace {

// Background of the preview view; FormShow gives the thumbnail strip the same grey through its
// style sheet.
const QColor kFondo(0x33, 0x33, 0x33);

// A number typed into a field; the fallback for anything else.
int numberOf(const QString& text, int fallback, int min, int max)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The clamp applies only to parsed text, and the fallback is returned as given: with min 1 and
    // max 5000, " 250 " gives 250, "9000" gives 5000, and "abc" or "" gives the fallback.
    return ok ? std::clamp(n, min, max) : fallback;
}

bool isJpegName(const QString& path)
{
    // Only the suffix is checked, case-insensitively: "IMG.JPG" and "a.jpeg" pass, while "a.jpe"
    // and a JPEG without a suffix are left out; the file's content is not looked at.
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

// Why a photo was left, in the user's language, after its name.
QString motivo(const watermark::PhotoFailure& left)
{
    using watermark::Failure;
    // Paths carried in a failure's detail are cleaned and shown with the platform's separators.
    const auto shown = [](const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); };
    switch (left.failure) {
    case Failure::Missing: return Texto(17, QStringLiteral("Fallo_NoEsta"));
    case Failure::NotPlainFile: return Texto(17, QStringLiteral("Fallo_NoEsFichero"));
    case Failure::FileTooLarge: return Texto(17, QStringLiteral("Fallo_FicheroEnorme"));
    // None shares the unreadable text, so a failure entry with no cause set still gets a reason.
    case Failure::None:
    case Failure::Unreadable: return Texto(17, QStringLiteral("Fallo_Ilegible"));
    case Failure::PictureTooLarge: return Texto(17, QStringLiteral("Fallo_DemasiadoGrande"));
    case Failure::Damaged: return Texto(17, QStringLiteral("Fallo_Danada"));
    case Failure::DataAfterPictures: return Texto(17, QStringLiteral("Fallo_DatosDetras"));
    case Failure::PartsListedBySize: return Texto(17, QStringLiteral("Fallo_PartesXmp"));
    case Failure::MpfPreviews: return Texto(17, QStringLiteral("Fallo_VistasMpf"));
    case Failure::MetadataNotCarried: return Texto(17, QStringLiteral("Fallo_Metadatos"));
    case Failure::ReadOnly: return Texto(17, QStringLiteral("Fallo_SoloLectura"));
    case Failure::LinkElsewhere: return Texto(17, QStringLiteral("Fallo_EnlaceFuera")).arg(shown(left.detail));
    case Failure::NameTaken: return Texto(17, QStringLiteral("Fallo_NombreOcupado")).arg(shown(left.detail));
    case Failure::NotWritten: return Texto(17, QStringLiteral("Fallo_NoEscrita"));
    case Failure::NoMemory: return Texto(17, QStringLiteral("Fallo_Memoria"));
    case Failure::ChangedMeanwhile: return Texto(17, QStringLiteral("Fallo_Cambiada"));
    }
    // A value outside the listed causes still gets a reason instead of an empty string.
    return Texto(17, QStringLiteral("Fallo_Ilegible"));
}

} // namespace

QString TForm17::FotosDejadas(const watermark::BatchSummary& summary)
{
    QStringList lines;
    for (const watermark::PhotoFailure& left : summary.left)
        lines << QFileInfo(left.source).fileName() + QStringLiteral(": ") + motivo(left);
    // The header's first placeholder takes the failed count and the second the total, so with 2 of
    // 120 photos left it is filled with 2 and 120; each line below is "file name: reason".
    return Texto(17, QStringLiteral("MsgBox2")).arg(summary.failed).arg(summary.total) + QStringLiteral("\n\n")
           + herr::Lista(lines);
}

TForm17::TForm17(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm17>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    conectaControles();
    FormCreate();
    // Both commands open the window through Mostrar, so an empty grid blocks the tool button and
    // the pop-up entry alike.
    host_.commands().add(cmd::kWatermarkButton, [this] { Mostrar(); });
    host_.commands().add(cmd::kWatermarkEntry, [this] { Mostrar(); });
}

TForm17::~TForm17() = default;

void TForm17::conectaControles()
{
    // The preview shows the list's current photo, picked by mouse or keys.
    connect(ui->FileListBox1, &QListWidget::currentRowChanged, this, &TForm17::FileListBox1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm17::Button1Click);
    connect(ui->Button14, &QPushButton::clicked, this, &TForm17::Button14Click);
    connect(ui->Button15, &QPushButton::clicked, this, &TForm17::Button15Click);
    // The tooltip of each button carries its position code; marcaPosicion finds the pressed button
    // by comparing tooltips with Label8, so the code and tooltip must stay the same string.
    const std::pair<QPushButton*, const char*> positions[] = {
        {ui->Button9, "UL"},   {ui->Button4, "UP"},     {ui->Button10, "UR"},
        {ui->Button7, "LEFT"}, {ui->Button8, "CENTER"}, {ui->Button6, "RIGHT"},
        {ui->Button11, "DL"},  {ui->Button5, "DOWN"},   {ui->Button12, "DR"}};
    for (const auto& [button, code] : positions) {
        const QString c = QLatin1String(code);
        button->setToolTip(c);
        // The code is captured by value, so each button keeps its own code after the loop ends.
        connect(button, &QPushButton::clicked, this, [this, c] { PosicionClick(c); });
    }
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TForm17::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TForm17::CheckBox2Click);
    connect(ui->CheckBox3, &QCheckBox::clicked, this, &TForm17::CheckBox3Click);
    connect(ui->CheckBox4, &QCheckBox::clicked, this, &TForm17::CheckBox4Click);
    connect(ui->ComboBox3, &QComboBox::currentTextChanged, this, &TForm17::ComboBox3Change);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm17::Button3Click);
    connect(ui->ComboBox1, &QComboBox::currentTextChanged, this, &TForm17::ComboBox1Change);
    connect(ui->ComboBox2, &QComboBox::currentTextChanged, this, &TForm17::ComboBox2Change);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm17::TrackBar1Change);
    connect(ui->TrackBar2, &QSlider::valueChanged, this, &TForm17::TrackBar2Change);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm17::PageControl1Change);
    connect(ui->Button13, &QPushButton::clicked, this, &TForm17::Button13Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm17::Button2Click);
    connect(ui->Button16, &QPushButton::clicked, this, &TForm17::Button16Click);
    // The watcher reports only the future last handed to it, so onPreviewLoaded reads the newest
    // preview read.
    connect(&previewLoad_, &QFutureWatcher<QImage>::finished, this, &TForm17::onPreviewLoaded);
    connect(&batch_, &watermark::Batch::photoFinished, this, &TForm17::onPhotoFinished);
    connect(&batch_, &watermark::Batch::finished, this, &TForm17::onBatchFinished);
    // Free text stays a number.
    ui->Edit2->setValidator(new QIntValidator(0, 100000, ui->Edit2));
    ui->ComboBox2->setValidator(new QIntValidator(1, 5000, ui->ComboBox2));
    ui->ComboBox3->setValidator(new QIntValidator(0, 200, ui->ComboBox3));
}

void TForm17::FormCreate()
{
    ui->ImageEnView1->setBackground(kFondo);
    // A 0..0 range makes Qt show an endless busy bar; loadPreview shows it and onPreviewLoaded
    // hides it.
    ui->ProgressBar1->setRange(0, 0); // busy while a photo is read
}

void TForm17::Mostrar()
{
    // With no photo in the grid the window does not open at all.
    if (host_.photoCount() <= 0)
        return;
    herr::MuestraModal(this, true);
}

void TForm17::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore, are spontaneous and keep the
    // state; only a show made by the program resets it.
    if (!event->spontaneous())
        FormShow();
}

void TForm17::FormShow()
{
    closing_ = false;
    ui->ImageEnMView1->setStyleSheet(QStringLiteral("background: #333333;"));
    // Angle, counter, shadow radius and colour start afresh at every showing; Estilo_Fuente is
    // left as it was.
    Angulo = 0;
    Indice = 0;
    radio_sombra = 10;
    MyColor = QColor(255, 255, 0);
    // The angle and radius controls show the values the drawing uses.
    ui->TrackBar2->blockSignals(true);
    ui->TrackBar2->setValue(0);
    ui->TrackBar2->blockSignals(false);
    ui->Label6->setText(QStringLiteral("0"));
    ui->ComboBox3->blockSignals(true);
    ui->ComboBox3->setCurrentText(QStringLiteral("10"));
    ui->ComboBox3->blockSignals(false);
    muestraColor();
    marcaPosicion();

    ui->ComboBox1->blockSignals(true);
    // Blocked for the same reason: ComboBox1Change would redraw before imagen is set for this
    // showing.
    ui->ComboBox1->setCurrentText(QStringLiteral("Arial"));
    ui->ComboBox1->blockSignals(false);

    {
        // The blocker keeps setCurrentRow(0) from running FileListBox1Click, so the first photo is
        // drawn once, below, after the cached preview has been dropped.
        const QSignalBlocker quiet(ui->FileListBox1); // the first photo is drawn below
        ui->FileListBox1->clear();
        rutas_.clear();
        // Only selected JPEG names are kept; rutas_ and the list rows stay in the same order,
        // which FileListBox1Click, onPhotoFinished and previewListedPhoto rely on when they turn a
        // row into a path.
        for (const QString& path : host_.selectedPaths())
            if (isJpegName(path)) {
                rutas_ << path;
                ui->FileListBox1->addItem(QFileInfo(path).fileName());
            }
        ui->FileListBox1->setCurrentRow(0);
    }
    ui->ProgressBar2->setMaximum(int(rutas_.size()));
    ui->ProgressBar2->setValue(0);
    ui->ImageEnView1->clear();
    // Dropping the cache makes Dibuja read the photo again even when it is the one the last
    // showing previewed.
    previewBase_ = QImage();
    previewPath_.clear();

    if (!rutas_.isEmpty()) {
        imagen = rutas_.first();
        Dibuja();
    } else {
        // With no JPEG selected, imagen is empty, so every later Dibuja returns at once.
        imagen.clear();
        herr::Mensaje(QStringLiteral("Info"), Texto(17, QStringLiteral("MsgBox1")), 0);
    }
}

// ---- Drawing ----

watermark::Settings TForm17::Ajustes() const
{
    watermark::Settings s;
    // Tab 0 is the text watermark; any other tab is the picture one.
    s.kind = ui->PageControl1->currentIndex() == 0 ? watermark::Kind::Text : watermark::Kind::Picture;
    s.text = ui->Edit1->text();
    s.fontFamily = ui->ComboBox1->currentText();
    // An unreadable size gives 100; "0" gives 1.
    s.fontSize = numberOf(ui->ComboBox2->currentText(), 100, 1, 5000);
    s.colour = MyColor;
    // The three style flags are bits of Estilo_Fuente: 5 means bold and underline.
    s.bold = Estilo_Fuente & 1;
    s.italic = Estilo_Fuente & 2;
    s.underline = Estilo_Fuente & 4;
    s.shadow = ui->CheckBox4->isChecked();
    s.shadowRadius = radio_sombra;
    // Label10 holds the chosen PNG path, or "N/A" until one is chosen, which becomes an empty path
    // here.
    s.pngPath = ui->Label10->text() == QLatin1String("N/A") ? QString() : ui->Label10->text();
    s.angle = Angulo;
    // The position code is the one PosicionClick wrote into Label8.
    s.position = ui->Label8->text();
    // An unreadable margin gives 20.
    s.margin = numberOf(ui->Edit2->text(), 20, 0, 100000);
    s.alpha = ui->TrackBar1->value();
    return s;
}

void TForm17::Dibuja()
{
    if (imagen.isEmpty())
        return;
    // The file is read only when the cache holds another photo or nothing; otherwise the mark is
    // composed at once from the cached photo, so control changes do not read the file again.
    if (previewPath_ != imagen || previewBase_.isNull()) {
        loadPreview(imagen);
        return; // drawn when the photo has been read
    }
    composePreview();
}

void TForm17::loadPreview(const QString& path)
{
    // A read of this same photo already running is left to finish, not started twice.
    if (loadingPath_ == path && previewLoad_.isRunning())
        return;
    loadingPath_ = path;
    ui->ProgressBar1->show();
    previewLoad_.setFuture(QtConcurrent::run(&plat::decodePool(), watermark::readPreviewPhoto, path));
}

void TForm17::onPreviewLoaded()
{
    const QString path = loadingPath_;
    // The future has finished here, so result() returns without waiting.
    const QImage image = previewLoad_.result();
    if (path != imagen) {
        // The progress bar stays shown, since a read of the current photo begins.
        loadPreview(imagen); // another photo was picked meanwhile
        return;
    }
    ui->ProgressBar1->hide();
    previewBase_ = image;
    // A null result is cached with its path too, but Dibuja treats a null base as missing, so the
    // next control change tries the read again.
    previewPath_ = path;
    if (image.isNull()) {
        // Said on the view: no picture, and why there is none.
        ui->ImageEnView1->clear();
        ui->ImageEnView1->setMessage(Texto(17, QStringLiteral("Vista_Ilegible")));
        host_.log(QStringLiteral("Marca de agua: no se puede leer ") + path);
        return;
    }
    ui->ImageEnView1->setImage(image);
    composePreview();
}

void TForm17::composePreview()
{
    if (previewBase_.isNull())
        return;
    const watermark::Settings s = Ajustes();
    // QImage is implicitly shared: stamping detaches the copy, so previewBase_ stays unmarked and
    // each redraw starts from the clean photo.
    QImage shown = previewBase_;
    // On the picture tab with no PNG chosen, the photo is shown without a mark.
    const bool needsPng = s.kind == watermark::Kind::Picture && s.pngPath.isEmpty();
    if (!needsPng) {
        const watermark::PreparedMark mark = watermark::prepareMark(s);
        watermark::stampMark(shown, mark, s);
    }
    ui->ImageEnView1->replaceImage(shown);
}

// ---- Controls ----

void TForm17::FileListBox1Click()
{
    const int row = ui->FileListBox1->currentRow();
    // The row is -1 when the list has no current item.
    if (row < 0 || row >= rutas_.size())
        return;
    imagen = rutas_.at(row);
    Dibuja();
}

bool TForm17::pideImagenPng() const
{
    // Tab 1 with Label10 still "N/A" means no PNG has been chosen; true tells the caller to stop.
    if (ui->PageControl1->currentIndex() == 1 && ui->Label10->text() == QLatin1String("N/A")) {
        herr::Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox32")), 0);
        return true;
    }
    return false;
}

void TForm17::Button1Click()
{
    if (!pideImagenPng())
        Dibuja();
}

void TForm17::PosicionClick(const QString& code)
{
    // Ajustes reads the position back from this label.
    ui->Label8->setText(code);
    marcaPosicion();
    Dibuja();
}

void TForm17::marcaPosicion()
{
    // The button of the position in use stays pressed.
    for (QPushButton* b : ui->GroupBox2->findChildren<QPushButton*>())
        b->setChecked(b->toolTip() == ui->Label8->text());
}

void TForm17::setEstilo(int bit, bool on)
{
    // With Estilo_Fuente 1 (bold), setEstilo(4, true) gives 5 and then setEstilo(1, false) gives
    // 4.
    Estilo_Fuente = on ? (Estilo_Fuente | bit) : (Estilo_Fuente & ~bit);
    Dibuja();
}

void TForm17::CheckBox1Click() { setEstilo(1, ui->CheckBox1->isChecked()); }
void TForm17::CheckBox2Click() { setEstilo(2, ui->CheckBox2->isChecked()); }
void TForm17::CheckBox3Click() { setEstilo(4, ui->CheckBox3->isChecked()); }
void TForm17::CheckBox4Click() { Dibuja(); }

void TForm17::ComboBox3Change()
{
    // Text that cannot be read keeps the previous radius; "300" gives 200.
    radio_sombra = numberOf(ui->ComboBox3->currentText(), radio_sombra, 0, 200);
    Dibuja();
}

void TForm17::muestraColor()
{
    // At least 8 by 8, so the swatch is visible even before Image1 has been laid out.
    QPixmap swatch(ui->Image1->size().expandedTo(QSize(8, 8)));
    swatch.fill(MyColor);
    ui->Image1->setPixmap(swatch);
}

void TForm17::Button3Click()
{
    const std::optional<QColor> chosen = plat::dialogs().color(this, MyColor, ui->Button3->text());
    // A cancelled colour dialog leaves the colour as it was.
    if (!chosen)
        return;
    MyColor = *chosen;
    muestraColor();
    Dibuja();
}

void TForm17::ComboBox1Change() { Dibuja(); }
void TForm17::ComboBox2Change() { Dibuja(); }

// Only the label changes; the new opacity shows at the next redraw from another control or
// Button1.
void TForm17::TrackBar1Change() { ui->Label7->setText(QString::number(ui->TrackBar1->value())); }

void TForm17::TrackBar2Change()
{
    // Only the label changes here too; the preview takes the angle at the next redraw.
    Angulo = ui->TrackBar2->value();
    ui->Label6->setText(QString::number(Angulo));
}

void TForm17::PageControl1Change()
{
    // The angle controls are enabled only on the picture tab; switching tabs does not redraw.
    const bool picture = ui->PageControl1->currentIndex() != 0;
    ui->Label5->setEnabled(picture);
    ui->TrackBar2->setEnabled(picture);
    ui->Label6->setEnabled(picture);
}

void TForm17::Button13Click()
{
    const QString file = plat::dialogs().openFileName(this, ui->Button13->text(), QString(),
                                                      QStringLiteral("Portable Network Graphics (*.png)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    ui->Label10->setText(file);
    const QImage png = watermark::readPicture(file);
    // An unreadable PNG clears the thumbnail, yet its path stays in Label10 and still reaches
    // Ajustes.
    ui->Image2->setPixmap(png.isNull() ? QPixmap()
                                       : QPixmap::fromImage(png.scaled(ui->Image2->size(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
    Dibuja();
}

void TForm17::Button2Click()
{
    // Hidden: the preview as it is, saved on the desktop as a new file; a
    // file (or link) of that name stays, and the user is told.
    if (ui->ImageEnView1->isEmpty())
        return;
    // Always the same file name on the desktop.
    const QString target = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                           + QStringLiteral("/Orvinta marca de agua.jpg");
    const QByteArray jpeg = plat::encodeJpeg(ui->ImageEnView1->image(), watermark::kJpegQuality, true,
                                             plat::JpegChroma::Quarter);
    QString error;
    // keepExisting leaves a file already there untouched; an empty encode returns quietly, as does
    // a successful write.
    if (jpeg.isEmpty() || plat::replaceFileAtomically(target, jpeg, &error, {.keepExisting = true}))
        return;
    host_.log(QStringLiteral("Marca de agua: ") + error);
    // Only a taken name is told to the user; any other write error goes only to the log.
    if (plat::nameTaken(target))
        herr::Mensaje(QStringLiteral("Info"),
                      Texto(17, QStringLiteral("Guardar_NombreOcupado")).arg(QDir::toNativeSeparators(target)), 0);
}

void TForm17::Button16Click()
{
    // Hidden: every thumbnail of the grid read again.
    QStringList all;
    // Every photo of the grid is passed, not only the listed JPEGs.
    for (int i = 0; i < host_.photoCount(); ++i)
        all << host_.photoPath(i);
    host_.photosChanged(all);
}

// ---- Batch ----

TForm18& TForm17::Opciones()
{
    // The global options window is used when it exists; otherwise one is created once, owned by
    // this window, and kept for later batches.
    if (Form18)
        return *Form18;
    if (!ownOptions_)
        ownOptions_ = std::make_unique<TForm18>(host_, this);
    return *ownOptions_;
}

void TForm17::Button14Click()
{
    // No options while a batch runs or while the picture tab lacks its PNG.
    if (pideImagenPng() || batch_.isRunning())
        return;
    TForm18& options = Opciones();
    // The options window starts the batch through Marca, so it must point here before it is shown.
    options.Marca = this;
    plat::dialogs().execModal(&options);
}

bool TForm17::IniciaLote(int modo, const QString& otraCarpeta)
{
    // Returns false at once while a batch runs or when the list is empty.
    if (batch_.isRunning() || rutas_.isEmpty())
        return false;
    // Out-of-range modes are pulled into 1..3 (0 gives 1, 7 gives 3); the cast maps these onto
    // OutputMode, the numbers the options window passes for folder, prefix and overwrite.
    Modo_Salida = std::clamp(modo, 1, 3);
    const auto mode = static_cast<watermark::OutputMode>(Modo_Salida);
    const QList<watermark::BatchItem> items = watermark::planBatch(rutas_, mode, otraCarpeta);
    // The host's guard covers the originals only when they are overwritten, and it is taken before
    // the batch starts so its first write is covered.
    if (mode == watermark::OutputMode::Overwrite)
        ownWrites_.emplace(host_.ignoreOwnWrites(rutas_));
    QString error;
    // The watermark is fixed here: changes made on the preview do not reach this batch.
    if (!batch_.start(items, mode, Ajustes(), &error)) {
        // The guard is released when the batch could not start.
        ownWrites_.reset();
        host_.log(QStringLiteral("Marca de agua: ") + error);
        herr::Mensaje(QStringLiteral("Error"), Texto(17, QStringLiteral("MsgBox3")), 3);
        return false;
    }
    // Indice counts finished photos from zero, and the progress bar's maximum is the number of
    // planned items.
    Indice = 0;
    ui->Memo1->clear();
    ui->ProgressBar2->setMaximum(int(items.size()));
    ui->ProgressBar2->setValue(0);
    ui->Panel3->show();
    // The start button gives way to the cancel button until the batch ends.
    ui->Button14->hide();
    ui->Button15->show();
    return true;
}

void TForm17::onPhotoFinished(int index, const QString& target, bool ok, const QString& reason)
{
    // Every finished photo counts, whether written or left.
    ++Indice;
    ui->ProgressBar2->setValue(Indice);
    if (index >= 0 && index < ui->FileListBox1->count()) {
        // The list shows the progress; the preview follows it when the batch ends.
        const QSignalBlocker quiet(ui->FileListBox1);
        ui->FileListBox1->setCurrentRow(index);
    }
    if (ok) {
        ui->Memo1->appendPlainText(target);
        // A reason with a written photo is a note for the log only.
        if (!reason.isEmpty())
            host_.log(QStringLiteral("Marca de agua: ") + reason);
    } else {
        host_.log(QStringLiteral("Marca de agua, error: ") + reason);
    }
}

void TForm17::onBatchFinished(const watermark::BatchSummary& summary)
{
    // Kept for UltimoLote and for previewListedPhoto's check of rewritten photos.
    lastSummary_ = summary;
    ui->Panel3->hide();
    ui->ProgressBar2->setValue(0);
    ui->Button15->hide();
    ui->Button14->show();
    Indice = 0;
    if (ownWrites_) {
        // The changed names reach the host while the guard is still held; the guard is then
        // released.
        host_.photosChanged(summary.changedNames);
        ownWrites_.reset();
    }
    previewListedPhoto();
    if (summary.cancelled)
        herr::Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox30")), 0);
    // The photos left, each named with why in the user's language; the
    // English reasons went to the log as they came.
    if (summary.failed > 0) {
        // The failure list takes precedence; the success message appears only when nothing failed
        // and the batch was not cancelled, and a cancelled batch with failures shows both the
        // cancel note and the list.
        herr::Mensaje(QStringLiteral("Error"), FotosDejadas(summary), 3);
    } else if (!summary.cancelled) {
        herr::Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox31")), 0);
    }
}

void TForm17::previewListedPhoto()
{
    // The batch moved the list to the last photo it finished: the preview
    // (and "Previsualizar") follow it, read afresh when the batch rewrote it.
    const int row = ui->FileListBox1->currentRow();
    if (row < 0 || row >= rutas_.size())
        return;
    // The cache is dropped only when it holds this row's photo and the batch's changed names
    // include it, so the preview reads the new file.
    if (rutas_.at(row) == previewPath_ && lastSummary_.changedNames.contains(previewPath_))
        previewBase_ = QImage();
    imagen = rutas_.at(row);
    Dibuja();
}

void TForm17::Button15Click() { batch_.cancel(); }

void TForm17::FormClose()
{
    if (batch_.isRunning()) {
        // The photos being written are finished; then the batch reports.
        Button15Click();
        batch_.waitForFinished();
    }
}

void TForm17::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame and by Esc (reject) both go through FormClose before the dialog
    // closes.
    FormClose();
    QDialog::closeEvent(event);
}

void TForm17::reject()
{
    FormClose();
    QDialog::reject();
}
