#include "tools/review/Form3_Orvinta.h"

#include "platform/color_swatch.h"
#include "platform/dialogs.h"
#include "platform/file_kinds.h"
#include "platform/opengl_window.h"
#include "platform/thread_pools.h"
#include "platform/window_keys.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/LabelCodes.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"
#include "tools/common/PhotoView.h"
#include "tools/common/PrintFile.h"
#include "tools/review/CapturePanel.h"
#include "ui_Form3_Orvinta.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTransform>
#include <QVBoxLayout>

TForm3* Form3 = nullptr;

namespace {

QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

} // namespace

TForm3::TForm3(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm3>())
    , host_(host)
    , stepper_(host)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    ui->Label14->hide();
    ui->Label15->hide();
    ui->PanelCentro->setCurrentWidget(ui->ImageEnView1);
    ui->ImageEnView1->setPresentation(PhotoView::Presentation::Viewing);
    ui->ImageEnView1->setBackground(QColor(0x33, 0x33, 0x33));
    ui->Image6->setAutoFillBackground(true);
    paintBar(review::noLabelBarColour());
    // The busy bar is seen only while a photo is read: its animation runs
    // as long as the bar is on screen, and each of its frames redraws the
    // window. Hidden, it keeps its room, so the photo does not move.
    QSizePolicy busyPolicy = ui->ProgressBar1->sizePolicy();
    busyPolicy.setRetainSizeWhenHidden(true);
    ui->ProgressBar1->setSizePolicy(busyPolicy);
    ui->ProgressBar1->hide();
    // The swatches follow the label colours once they are loaded or saved, not each pick.
    connect(&host_.settings(), &SettingsStore::labelColoursSettled, this, &TForm3::Pinta_Muestras_Color);

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm3::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TForm3::SpeedButton2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm3::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm3::Button6Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm3::Button7Click);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm3::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm3::Button9Click);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TForm3::CheckBox1Click);
    connect(ui->ImageEnView1, &PhotoView::clicked, this, &TForm3::ImageEnView1Click);
    connect(ui->ImageEnView1, &PhotoView::doubleClicked, this, &TForm3::ImageEnView1DblClick);
    connect(ui->ImageEnView1, &PhotoView::detailWanted, this, &TForm3::leeDetalle);
    connect(&preloader_, &review::ReviewPreloader::frameReady, this, &TForm3::onFrameReady);

    // The window sees every key before its controls, wherever the focus is:
    // also in the map the GPS panel puts in the photo's place later.
    new plat::WindowKeys(this, [this](const QKeyEvent& key) { return FormKeyDown(key.key(), key.modifiers()); });
    for (int position = 1; position <= 8; ++position)
        swatchAt(position)->installEventFilter(this);

    registerCommands();
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::registerCommands()
{
    CommandRegistry& commands = host_.commands();
    // Enter and the double click in the grid: the selected photo, else the
    // first; with no photo there is nothing to review and nothing opens.
    commands.add(cmd::kReviewShow, [this] {
        if (host_.photoCount() > 0)
            MuestraModal(host_.selectedIndex());
    });
    // The tool button and the pop-up entry: only with a photo selected.
    const auto withSelection = [this] {
        const int index = host_.selectedIndex();
        if (index >= 0 && !host_.photoPath(index).isEmpty())
            MuestraModal(index);
    };
    commands.add(cmd::kReviewButton, withSelection);
    commands.add(cmd::kReviewEntry, withSelection);
    // The floating preview of the multi-photo map: that photo, selected in the grid first.
    commands.addWithFile(cmd::kReviewShowPath, [this](const QString& path) {
        const int index = host_.photoIndex(path);
        if (index < 0) {
            host_.log(QStringLiteral("Vision: la foto no está en la cuadrícula: ") + path);
            return;
        }
        host_.selectPhoto(index);
        MuestraModal(index);
    });
    // The main window's GPS command for one photo: not modal, then the GPS action.
    commands.add(cmd::kReviewShowGps, [this] {
        const int index = host_.currentOrFirstSelected();
        if (index < 0)
            return;
        MuestraNoModal(index);
        Button3Click();
    });
}

// ---- Showing ----

void TForm3::MuestraModal(int index)
{
    preparaMapa();
    maximiza();
    FormShow(index);
    plat::dialogs().execModal(this);
}

void TForm3::MuestraNoModal(int index)
{
    preparaMapa();
    maximiza();
    FormShow(index);
    show();
    raise();
    activateWindow();
}

void TForm3::preparaMapa()
{
    // The GPS panel puts its map (a browser, drawn through OpenGL) in this
    // window while it is on screen. It goes in a window of its own inside
    // this one, made before this one shows: this window keeps its native
    // window, and with it its modality, its place in front of the main
    // window and the panel tied to it; and it is still drawn from memory,
    // so a step to the next photo repaints only what changed.
    if (mapa_ || !host_.commands().contains(cmd::kGpsPanelShow))
        return;
    mapa_ = new plat::OpenGlPlace(ui->WebBrowser1);
    mapa_->setObjectName(QStringLiteral("LugarMapa"));
    auto* layout = new QVBoxLayout(ui->WebBrowser1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mapa_);
    // The keys of this window also where the map has the focus.
    new plat::WindowKeys(mapa_->content(), [this](const QKeyEvent& key) { return FormKeyDown(key.key(), key.modifiers()); });
}

void TForm3::maximiza()
{
    // The whole screen also where no window manager maximises windows; laid
    // out now, so that the first photo is read for the view's real size.
    const QScreen* screen = host_.mainWindow() ? host_.mainWindow()->screen() : this->screen();
    if (screen && !isVisible())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    layout()->activate();
}

void TForm3::FormShow(int index)
{
    ui->ImageEnView1->setAutoFit(true);
    Pinta_Muestras_Color();
    Pinta_Negro();
    stepper_.start(index);
    Carga_Imagen(stepper_.index());
    ui->ImageEnView1->setFocus();
}

void TForm3::Pinta_Muestras_Color()
{
    const SettingsStore& store = host_.settings();
    for (int position = 2; position <= 8; ++position)
        plat::paintSwatch(swatchAt(position), review::barColour(store, review::codeAtPosition(position)));
}

void TForm3::Pinta_Negro() { plat::paintSwatch(ui->Image4, labels::noLabelColour()); }

QLabel* TForm3::swatchAt(int position) const
{
    QLabel* const swatches[] = {ui->Image4, ui->Image5, ui->Image2, ui->Image3,
                                ui->Image1, ui->Image7, ui->Image8, ui->Image9};
    return position >= 1 && position <= 8 ? swatches[position - 1] : nullptr;
}

QSize TForm3::decodeBox() const
{
    // The view's own size in device pixels: the picture is read to fill it.
    const QWidget* view = ui->PanelCentro;
    const qreal ratio = view->devicePixelRatioF();
    QSize box = (QSizeF(view->size()) * ratio).toSize();
    if (box.width() < 64 || box.height() < 64) {
        const QScreen* screen = this->screen();
        box = screen ? (QSizeF(screen->availableGeometry().size()) * ratio).toSize() : QSize(1920, 1080);
    }
    return box;
}

// ---- The photo shown ----

bool TForm3::Carga_Imagen(int index)
{
    stepper_.start(index);
    PhotoView* view = ui->ImageEnView1;
    view->setAutoFit(true);
    {
        const QSignalBlocker quiet(ui->CheckBox1);
        ui->CheckBox1->setChecked(false);
    }
    view->setGrey(false);

    const QString path = stepper_.path();
    ui->Label1->setText(stepper_.positionText());
    if (path.isEmpty()) {
        // An empty grid: nothing to show, and no photo for any key to act on.
        waitingFor_.clear();
        ui->ProgressBar1->hide();
        ui->StatusBar1->clearMessage();
        view->clear();
        Muestra_Metadatos(review::ReviewFrame{});
        ui->Button3->setEnabled(false);
        ui->Button9->setEnabled(false);
        paintBar(review::noLabelBarColour());
        return true;
    }

    ui->StatusBar1->showMessage(path + QStringLiteral(" - ") + host_.photoTypeText(stepper_.index()));
    // GPS and IPTC work on JPEG files, and only when their windows are part of the program.
    const bool jpeg = plat::isJpegName(path);
    ui->Button3->setEnabled(jpeg && host_.commands().contains(cmd::kGpsPanelShow));
    ui->Button9->setEnabled(jpeg && host_.commands().contains(cmd::kIptcEditFile));
    paintBar(review::barColour(host_.settings(), stepper_.labelCode()));

    if (const review::ReviewFrame* frame = preloader_.frame(path, decodeBox()))
        showFrame(*frame);
    else
        showLoading(); // the neighbours are read once this photo is on screen
    return true;
}

void TForm3::readAhead()
{
    const QString path = stepper_.path();
    if (!path.isEmpty())
        preloader_.readAhead(QStringList{path} + stepper_.neighbours(), decodeBox());
}

void TForm3::showLoading()
{
    // Nothing of the photo before stays on screen while this one is read.
    waitingFor_ = stepper_.path();
    ui->ImageEnView1->clear();
    for (QLabel* label : {ui->Label3, ui->Label5, ui->Label7, ui->Label8, ui->Label9, ui->Label10, ui->Label12,
                          ui->Label13, ui->Label16})
        label->clear();
    ui->Label14->hide();
    ui->Label15->hide();
    ui->ProgressBar1->setRange(0, 0);
    ui->ProgressBar1->show();
}

void TForm3::showFrame(const review::ReviewFrame& frame)
{
    waitingFor_.clear();
    ui->ProgressBar1->hide();
    ui->ProgressBar1->setRange(0, 100);
    ui->ProgressBar1->setValue(0);
    if (frame.photo.ok()) {
        ui->ImageEnView1->setImage(frame.photo.image, frame.photo.originalSize);
    } else {
        // Said where the photo would be: a dark, empty window reads as still loading.
        ui->ImageEnView1->clear();
        ui->ImageEnView1->setMessage(Texto(3, QStringLiteral("MsgBox5")));
    }
    Muestra_Metadatos(frame);
    readAhead();
}

void TForm3::onFrameReady(const QString& path)
{
    if (waitingFor_.isEmpty() || path != waitingFor_ || path != stepper_.path())
        return; // read ahead for a later step
    if (const review::ReviewFrame* frame = preloader_.frame(path, decodeBox()))
        showFrame(*frame);
}

void TForm3::Muestra_Metadatos(const review::ReviewFrame& frame)
{
    const review::CapturePanelTexts t = review::capturePanelTexts(frame);
    ui->Label3->setText(t.fStop);
    ui->Label5->setText(t.iso);
    ui->Label7->setText(t.exposure);
    ui->Label8->setText(t.make);
    ui->Label9->setText(t.model);
    ui->Label10->setText(t.dateTime);
    ui->Label12->setText(t.focal);
    ui->Label13->setText(t.size);
    ui->Label14->setText(t.latitude);
    ui->Label15->setText(t.longitude);
    ui->Label14->setVisible(t.hasGps);
    ui->Label15->setVisible(t.hasGps);
    ui->Label16->setText(t.fileSize);
}

void TForm3::paintBar(const QColor& colour)
{
    barColour_ = colour;
    QPalette palette = ui->Image6->palette();
    palette.setColor(QPalette::Window, colour);
    ui->Image6->setPalette(palette);
    ui->Image6->update();
}

void TForm3::Set_BDD_Color_QX(const QString& code)
{
    int failed = 0;
    const DbResult written = stepper_.label(code, &failed);
    if (!written) {
        host_.log(QStringLiteral("Vision: ") + written.message);
        if (failed == 1)
            showProgramMessage(this, QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox22")), 3);
        else
            showProgramMessage(this, QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
    }
    // The bar shows what the catalogue now holds for the photo: the new label,
    // or the one it kept when the write failed.
    paintBar(review::barColour(host_.settings(), stepper_.labelCode()));
}

// ---- Keys and stepping ----

bool TForm3::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const review::KeyCommand command = review::keyCommand(key, modifiers);
    switch (command.kind) {
    case review::KeyCommand::Kind::None:
        return false;
    case review::KeyCommand::Kind::Close:
        reject();
        break;
    case review::KeyCommand::Kind::Next:
        SpeedButton1Click();
        break;
    case review::KeyCommand::Kind::Previous:
        SpeedButton2Click();
        break;
    case review::KeyCommand::Kind::Label:
        Set_BDD_Color_QX(command.code);
        break;
    }
    return true;
}

void TForm3::step(bool forward)
{
    emit cierraPanelGps();
    // The grid's own selection stays where it is.
    if (forward ? stepper_.next() : stepper_.previous())
        Carga_Imagen(stepper_.index());
}

void TForm3::SpeedButton1Click() { step(true); }
void TForm3::SpeedButton2Click() { step(false); }

void TForm3::Image4Click() { Set_BDD_Color_QX(review::codeAtPosition(1)); }
void TForm3::Image5Click() { Set_BDD_Color_QX(review::codeAtPosition(2)); }
void TForm3::Image2Click() { Set_BDD_Color_QX(review::codeAtPosition(3)); }
void TForm3::Image3Click() { Set_BDD_Color_QX(review::codeAtPosition(4)); }
void TForm3::Image1Click() { Set_BDD_Color_QX(review::codeAtPosition(5)); }
void TForm3::Image7Click() { Set_BDD_Color_QX(review::codeAtPosition(6)); }
void TForm3::Image8Click() { Set_BDD_Color_QX(review::codeAtPosition(7)); }
void TForm3::Image9Click() { Set_BDD_Color_QX(review::codeAtPosition(8)); }

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int position = 1; position <= 8; ++position)
            if (watched == swatchAt(position)) {
                Set_BDD_Color_QX(review::codeAtPosition(position));
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- View commands: the picture on screen only, nothing is saved ----

void TForm3::leeDetalle()
{
    // Zoomed past the screen-sized picture: the photo is read again with all
    // its pixels (a camera RAW at the half size it is developed at).
    const QString path = stepper_.path();
    const QSize full = ui->ImageEnView1->originalUprightSize();
    if (path.isEmpty() || !full.isValid())
        return;
    auto* watcher = new QFutureWatcher<review::DecodedPhoto>(this);
    connect(watcher, &QFutureWatcher<review::DecodedPhoto>::finished, this, [this, watcher, path] {
        const review::DecodedPhoto photo = watcher->result();
        watcher->deleteLater();
        if (photo.ok() && path == stepper_.path() && isVisible())
            ui->ImageEnView1->setDetail(photo.image);
    });
    watcher->setFuture(QtConcurrent::run(&plat::decodePool(), [path, full] { return review::decodeForReview(path, full); }));
}

void TForm3::Button4Click() { ui->ImageEnView1->rotate(1); }
void TForm3::Button5Click() { ui->ImageEnView1->rotate(-1); }

void TForm3::Button6Click()
{
    ui->Panel1->hide();
    ui->Panel3->hide();
    ui->Panel4->hide();
    layout()->activate();
    ui->ImageEnView1->fitToWindow();
}

void TForm3::ImageEnView1DblClick()
{
    ui->Panel1->show();
    ui->Panel3->show();
    ui->Panel4->show();
    layout()->activate();
    ui->ImageEnView1->fitToWindow();
}

void TForm3::Button7Click()
{
    ui->ImageEnView1->fitToWindow();
}

void TForm3::ImageEnView1Click() { ui->ImageEnView1->setAutoFit(false); }

void TForm3::CheckBox1Click() { ui->ImageEnView1->setGrey(ui->CheckBox1->isChecked()); }

void TForm3::Button1Click()
{
    const QString path = stepper_.path();
    if (path.isEmpty() || ui->ImageEnView1->isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(path).fileName());
    print_file::proposePdf(printer, path); // a print to a file goes beside the photo
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setProperty(plat::kDialogTextProperty, path);
    const int turns = ui->ImageEnView1->quarterTurns();
    const bool grey = ui->ImageEnView1->grey();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [path, turns, grey](QPrinter* target) {
        QPainter painter(target);
        const QRect page = painter.viewport();
        // Read again at the page's size: the screen's picture is too small to print well.
        review::DecodedPhoto photo = review::decodeForReview(path, page.size());
        if (!photo.ok())
            return;
        QImage picture = photo.image;
        if (turns % 4)
            picture = picture.transformed(QTransform().rotate(90.0 * turns), Qt::SmoothTransformation);
        if (grey)
            picture = greyCopy(picture);
        const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        const QRect at(page.x() + (page.width() - fitted.width()) / 2, page.y() + (page.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
        painter.drawImage(at, picture);
    });
    plat::dialogs().execModal(&preview);
}

void TForm3::Button2Click()
{
    const QString path = stepper_.path();
    if (!path.isEmpty())
        host_.commands().run(cmd::kExifShowFile, path);
}

void TForm3::Button9Click()
{
    const QString path = stepper_.path();
    if (!path.isEmpty() && plat::isJpegName(path))
        host_.commands().run(cmd::kIptcEditFile, path);
}

void TForm3::Button3Click()
{
    const QString path = stepper_.path();
    if (path.isEmpty())
        return;
    if (!ProcesosImagen::CheckeaConexion()) {
        showProgramMessage(this, QStringLiteral("Error"), Texto(3, QStringLiteral("MsgBox3")), 3);
        return;
    }
    if (!plat::isJpegName(path)) {
        showProgramMessage(this, QStringLiteral("Error"), Texto(3, QStringLiteral("MsgBox4")), 3);
        return;
    }
    // The GPS panel places itself over this window and shows the map in areaMapa().
    if (!host_.commands().run(cmd::kGpsPanelShow, path))
        host_.log(QStringLiteral("Vision: el panel GPS todavía no está disponible"));
}

void TForm3::Button8Click() { reject(); }

// ---- Closing ----

void TForm3::FormClose()
{
    emit cierraPanelGps();
    muestraMapa(false);
    // The window lives until the program ends: its pictures need not.
    preloader_.clear();
    waitingFor_.clear();
    ui->ProgressBar1->hide();
    ui->ImageEnView1->clear();
}

void TForm3::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// ---- For the GPS panel ----

QRect TForm3::areaFoto() const
{
    const QWidget* view = ui->PanelCentro;
    return {view->mapToGlobal(QPoint(0, 0)), view->size()};
}

QWidget* TForm3::areaMapa() const { return mapa_ ? mapa_->content() : ui->WebBrowser1; }

void TForm3::muestraMapa(bool on) { ui->PanelCentro->setCurrentWidget(on ? ui->WebBrowser1 : ui->ImageEnView1); }

void TForm3::borraPosicionGps()
{
    ui->Label14->clear();
    ui->Label15->clear();
}
