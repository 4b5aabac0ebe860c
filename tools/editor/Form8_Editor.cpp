#include "tools/editor/Form8_Editor.h"

#include "platform/file_kinds.h"
#include "platform/jpeg_codec.h"
#include "platform/metadata/resolution.h"
#include "platform/raw_decode.h"
#include "platform/regular_file.h"
#include "platform/thread_pools.h"
#include "platform/thumbgrid/psd_thumbnail.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "tools/common/Mensajes.h"
#include "tools/editor/EditorView.h"
#include "tools/editor/NavigatorView.h"
#include "tools/editor/RulerBar.h"
#include "ui_Form8_Editor.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

TForm8* Form8 = nullptr;

namespace {

const QColor kFondo(0x33, 0x33, 0x33);

QImage readPhoto(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        const plat::FileBytes bytes = plat::readRegularFile(path);
        if (!bytes.ok())
            return {};
        const QImage image = plat::decodeJpegUpright(bytes.bytes).image;
        if (!image.isNull())
            return image;
    } else if (ext == QLatin1String("psd")) {
        const plat::FileBytes bytes = plat::readRegularFile(path);
        return bytes.ok() ? plat::thumbs::decodePsdMergedImage(bytes.bytes, QSize(1 << 16, 1 << 16)) : QImage();
    } else if (plat::fileKind(path) == plat::FileKind::Raw) {
        // Half size, automatic and camera white balance, as stored.
        return plat::developRawHalfSize(path);
    }
    // TIFF and anything else Qt reads, upright by its orientation. Opened
    // here, not by Qt, which would wait on a named pipe.
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path);
    if (!file)
        return {};
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull())
        image.convertTo(QImage::Format_RGB32);
    return image;
}

// Reads the photo as the editor shows it (off the interface thread). A
// failure of any kind, a throw included, is a photo that cannot be read.
QImage readForEditor(const QString& path)
{
    try {
        return readPhoto(path);
    } catch (...) {
        return {};
    }
}

// Whether the editor knows the file's format at all.
bool knownFormat(const QString& path)
{
    if (plat::fileKind(path) != plat::FileKind::Other)
        return true;
    const std::unique_ptr<QFile> file = plat::openRegularQFile(path);
    return file && !QImageReader::imageFormat(file.get()).isEmpty();
}

RulerBar::Units unitsOf(int index)
{
    switch (index) {
    case 0: return RulerBar::Units::Pixels;
    case 1: return RulerBar::Units::Inches;
    case 3: return RulerBar::Units::Centimetres;
    default: return RulerBar::Units::Millimetres;
    }
}

} // namespace

TForm8::TForm8(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm8>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Timer1.setInterval(1000); // the class library's default
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
    connect(&loader_, &QFutureWatcher<QImage>::finished, this, &TForm8::onLoaded);
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TForm8::ComboBox1Change);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm8::Button4Click);
    connect(ui->ImageEnView1, &PhotoView::viewChanged, this, &TForm8::ImageEnView1ViewChange);
    connect(ui->ImageEnView1, &PhotoView::imageChanged, this, &TForm8::ImageEnView1ImageChange);
    connect(ui->ImageEnView1, &EditorView::cropRequested, this,
            [this](const QRect& r) { applyEdit(ui->ImageEnView1->image().copy(r)); });
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm8::TrackBar1Change);
    connect(ui->TrackBar6, &QSlider::valueChanged, this, &TForm8::TrackBar6Change);
    for (QSlider* channel : {ui->TrackBar2, ui->TrackBar3, ui->TrackBar4})
        connect(channel, &QSlider::valueChanged, this, &TForm8::TrackBar2Change);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
    ui->Button5->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView)); // no action
    FormCreate();
    host_.commands().add(cmd::kImageEditorEntry, [this] { Mostrar(); });
}

TForm8::~TForm8()
{
    ++loadGeneration_;
    loader_.waitForFinished();
}

void TForm8::FormCreate()
{
    EditorView* view = ui->ImageEnView1;
    view->setBackground(kFondo);
    ui->Navigator->clear();
    ui->RulerTop->setView(view, Qt::Horizontal);
    ui->RulerLeft->setView(view, Qt::Vertical);
    ui->RulerTop->setUnits(RulerBar::Units::Pixels);
    ui->RulerLeft->setUnits(RulerBar::Units::Pixels);
    ui->ComboBox1->blockSignals(true);
    ui->ComboBox1->setCurrentIndex(2); // "Milimetros"
    ui->ComboBox1->blockSignals(false);
    // Display-only adjustments: applied to what is painted.
    view->setDisplayFilter([this](QImage& visible) { editor::applyAdjustments(visible, adjust_); });
}

void TForm8::Mostrar()
{
    if (host_.selectedIndex() < 0)
        return;
    herr::MuestraModal(this, true);
}

void TForm8::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm8::FormShow() { Timer1.start(); }

void TForm8::Timer1Timer()
{
    Timer1.stop();
    const int selected = host_.selectedIndex();
    photo_ = host_.photoPath(selected);
    ui->StatusBar1->showMessage(QFileInfo(photo_).fileName() + QStringLiteral(" - ") + plat::fileTypeText(photo_));
    if (photo_.isEmpty() || !QFileInfo(photo_).isFile() || !knownFormat(photo_))
        return;
    ui->ProgressBar1->setRange(0, 0); // busy
    const int generation = ++loadGeneration_;
    loader_.setProperty("generation", generation);
    loader_.setFuture(QtConcurrent::run(&plat::decodePool(), readForEditor, photo_));
}

void TForm8::onLoaded()
{
    ui->ProgressBar1->setRange(0, 100);
    ui->ProgressBar1->setValue(0);
    // A load that the window's closing overtook shows nothing.
    if (loader_.property("generation").toInt() != loadGeneration_ || !isVisible())
        return;
    const QImage image = loader_.result();
    if (image.isNull()) {
        host_.log(QStringLiteral("Editor: no se puede leer ") + photo_);
        return;
    }
    history_.clear();
    double dpi = 72;
    if (const auto resolution = meta::readResolution(photo_)) {
        dpi = resolution->unit == meta::ResolutionUnit::Centimetre ? resolution->x * 2.54 : resolution->x;
    }
    ui->RulerTop->setDotsPerInch(dpi);
    ui->RulerLeft->setDotsPerInch(dpi);
    ui->ImageEnView1->setImage(image);
    ui->Navigator->bind(ui->ImageEnView1);
    ComboBox1Change();
    SeleccionRatio();
}

void TForm8::SeleccionRatio()
{
    EditorView* view = ui->ImageEnView1;
    if (ui->RadioButton1->isChecked())
        view->setLockedRatio(-1);
    else if (ui->RadioButton2->isChecked())
        view->setLockedRatio(4.0 / 3.0);
    else if (ui->RadioButton3->isChecked())
        view->setLockedRatio(1.77);
}

void TForm8::ComboBox1Change()
{
    const RulerBar::Units units = unitsOf(ui->ComboBox1->currentIndex());
    ui->RulerTop->setUnits(units);
    ui->RulerLeft->setUnits(units);
}

void TForm8::StartCrop(bool on)
{
    EditorView* view = ui->ImageEnView1;
    view->setInteraction(on ? EditorView::Interaction::Crop : EditorView::Interaction::Zoom);
    view->update();
}

void TForm8::Button4Click() { StartCrop(true); }

void TForm8::ImageEnView1ViewChange()
{
    const int zoom = std::abs(int(ui->ImageEnView1->zoom() * 100.0));
    ui->StatusBar1->showMessage(QStringLiteral("Zoom: %1%").arg(zoom));
}

void TForm8::ImageEnView1ImageChange()
{
    if (ui->Navigator->boundView())
        ui->Navigator->bind(ui->ImageEnView1);
}

void TForm8::TrackBar1Change()
{
    adjust_.contrast = ui->TrackBar1->value();
    ui->ImageEnView1->refresh();
}

void TForm8::TrackBar6Change()
{
    const int level = ui->TrackBar6->value();
    for (QSlider* channel : {ui->TrackBar2, ui->TrackBar3, ui->TrackBar4})
        channel->setValue(level);
}

void TForm8::CambiaCanalesOffSet()
{
    adjust_.offset = {ui->TrackBar2->value(), ui->TrackBar3->value(), ui->TrackBar4->value()};
    ui->ImageEnView1->refresh();
}

void TForm8::TrackBar2Change() { CambiaCanalesOffSet(); }

void TForm8::applyEdit(const QImage& next)
{
    if (next.isNull())
        return;
    history_.push_back(ui->ImageEnView1->image());
    ui->ImageEnView1->setImage(next);
}

void TForm8::Button2Click()
{
    if (!ui->ImageEnView1->isEmpty())
        applyEdit(editor::toGrey(ui->ImageEnView1->image()));
}

void TForm8::Button3Click()
{
    if (history_.empty())
        return;
    const QImage previous = history_.back();
    history_.pop_back();
    ui->ImageEnView1->setImage(previous);
}

void TForm8::FormClose()
{
    // No photo is loaded into a closed window.
    Timer1.stop();
    ++loadGeneration_;
    history_.clear();
    ui->ImageEnView1->clearCrop();
    ui->ImageEnView1->clear();
    ui->Navigator->clear();
    ui->ProgressBar1->setRange(0, 100);
    ui->ProgressBar1->setValue(0);
}

void TForm8::done(int result)
{
    FormClose();
    QDialog::done(result);
}
