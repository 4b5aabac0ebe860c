#include "geotag/gpspanel/Form26_GPS.h"

#include "geotag/common/CGPX.h"
#include "geotag/maps/MapPages.h"
#include "geotag/maps/MapSetup.h"
#include "geotag/maps/MapText.h"
#include "geotag/maps/MapView.h"
#include "platform/launcher.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/placeholders.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "platform/window_owner.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form26_GPS.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

TForm26* Form26 = nullptr;

namespace {

constexpr int kAnchoCorto = 564; // search group hidden
constexpr int kAnchoLargo = 868; // search group shown

QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

// A coordinate text as read back from the map or the photo, as a number.
std::optional<double> numero(const QString& text, bool latitude)
{
    const auto literal = maps::coordinateLiteral(text, latitude);
    if (!literal)
        return std::nullopt;
    return literal->toDouble();
}

} // namespace

TForm26::TForm26(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm26>())
    , host_(host)
{
    ui->setupUi(this);
    // Above the review window because it is tied to it (Muestra), not above
    // every window: a window the review window opens (the EXIF viewer, the
    // IPTC editor, a message) comes over it.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(kAnchoCorto, height());
    ui->ImageEnView1->installEventFilter(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm26::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm26::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm26::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm26::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm26::Button5Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm26::Button6Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm26::Button7Click);
    connect(ui->Edit5, &QLineEdit::returnPressed, this, &TForm26::Button6Click);
    for (QRadioButton* type : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
        connect(type, &QRadioButton::clicked, this, &TForm26::RadioButton1Click);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm26::TrackBar1Change);

    ladoRevision = [this] {
        // Stepping to another photo or closing the review window closes the panel.
        if (Form3)
            connect(Form3, &TForm3::cierraPanelGps, this, &TForm26::close, Qt::UniqueConnection);
        return RevisionDeVision();
    };
    host_.commands().addWithFile(cmd::kGpsPanelShow, [this](const QString& photo) {
        if (photo.isEmpty())
            return;
        Muestra(ladoRevision ? ladoRevision() : revision_, photo);
    });
}

TForm26::~TForm26() = default;

TForm26::Revision TForm26::RevisionDeVision()
{
    if (!Form3)
        return {};
    const QPointer<TForm3> review = Form3;
    return {review.data(), review->areaMapa(), [review] { return review ? review->areaFoto() : QRect(); },
            [](bool on) {
                if (Form3)
                    Form3->muestraMapa(on);
            },
            [review] {
                if (review)
                    review->borraPosicionGps();
            }};
}


QPlainTextEdit* TForm26::HTML_FINAL() const { return ui->HTML_FINAL; }

// ---------------------------------------------------------------- showing

void TForm26::Muestra(const Revision& revision, const QString& photo)
{
    if (isVisible())
        close(); // another photo: the edited position of the last one is offered first
    if (revision_.window && revision_.window != revision.window)
        revision_.window->removeEventFilter(this);
    revision_ = revision;
    foto_ = photo;
    if (revision_.window) {
        // Over the review window, and usable while that window is modal.
        plat::setOwnerWindow(this, revision_.window);
        revision_.window->installEventFilter(this);
    }
    if (revision_.browser) {
        if (!revision_.browser->layout()) {
            auto* layout = new QVBoxLayout(revision_.browser);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        if (!mapa_) {
            mapa_ = new maps::MapView(revision_.browser);
            mapa_->setObjectName(QStringLiteral("MapaGPS"));
            connect(mapa_, &maps::MapView::inputsChanged, this,
                    [this](const QString& lat, const QString& lng, const QString&) { PosicionMapa(lat, lng); });
        } else if (mapa_->parentWidget() != revision_.browser) {
            mapa_->setParent(revision_.browser);
        }
        if (revision_.browser->layout()->indexOf(mapa_) < 0)
            revision_.browser->layout()->addWidget(mapa_);
    }
    show();
    raise();
}

void TForm26::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm26::FormShow()
{
    resize(kAnchoCorto, height());
    ui->Label4->setVisible(false);
    ui->Label5->setVisible(false);
    Coloca();

    const QImage thumb = plat::loadThumbnail(foto_, ui->ImageEnView1->size());
    ui->ImageEnView1->setPixmap(thumb.isNull() ? QPixmap() : QPixmap::fromImage(thumb));

    QString lat;
    QString lon;
    LeePosicion(&lat, &lon);
    ui->Edit1->setText(lat);
    ui->Edit3->setText(lat);
    ui->Edit2->setText(lon);
    ui->Edit4->setText(lon);
    if (lat == QLatin1String("0") && lon == QLatin1String("0")) {
        const QSignalBlocker quiet(ui->TrackBar1);
        ui->TrackBar1->setValue(3);
        showProgramMessage(this, QStringLiteral("Info"), Texto(26, QStringLiteral("MsgBox3")), 0);
    }
    EscribeMapa(ui->Edit1->text(), ui->Edit2->text());
    MuestraMapa(true);
}

void TForm26::LeePosicion(QString* lat, QString* lon) const
{
    const auto position = meta::readGps(foto_);
    *lat = position ? meta::coordinateText(position->latitude) : QStringLiteral("0");
    *lon = position ? meta::coordinateText(position->longitude) : QStringLiteral("0");
}

void TForm26::Coloca()
{
    QWidget* window = revision_.window;
    if (!window)
        return;
    const QRect photo = revision_.areaFoto ? revision_.areaFoto()
                                           : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    // Over the lower left corner of the photo, keeping the panel's size.
    const QPoint corner(photo.left(), photo.top() + photo.height());
    const int frame = frameGeometry().height() - geometry().height();
    plat::placeWindow(this, QPoint(corner.x() + 5, corner.y() - height() - frame - 5));
}

bool TForm26::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ImageEnView1 && event->type() == QEvent::MouseButtonRelease) {
        ImageEnView1Click();
        return true;
    }
    if (watched == revision_.window && isVisible()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Coloca();
    return QDialog::eventFilter(watched, event);
}

void TForm26::MuestraMapa(bool mapa)
{
    if (revision_.muestraMapa)
        revision_.muestraMapa(mapa);
}

// ---------------------------------------------------------------- the map

QString TForm26::TipoMapa() const
{
    for (QRadioButton* type : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
        if (type->isChecked())
            return type->text();
    return QStringLiteral("HYBRID");
}

void TForm26::EscribeMapa(const QString& lat, const QString& lon)
{
    if (!mapa_)
        return;
    maps::applySettings(host_);
    const QString page = maps::singleMarkerPage(lat, lon, ui->TrackBar1->value(), TipoMapa());
    if (!CGPX::EscribePaginaMapa(*ui->HTML_FINAL, {page}, host_.mapPageName(), *mapa_))
        host_.log(QStringLiteral("GPS: the map page could not be written: ") + host_.mapPageName());
}

void TForm26::PosicionMapa(const QString& latValue, const QString& lngValue)
{
    if (latValue.isEmpty() || lngValue.isEmpty())
        return;
    if (latValue == ui->Edit1->text() && lngValue == ui->Edit2->text())
        return;
    ui->Edit1->setText(latValue);
    ui->Edit2->setText(lngValue);
}

void TForm26::RadioButton1Click() { EscribeMapa(ui->Edit1->text(), ui->Edit2->text()); }

void TForm26::TrackBar1Change() { EscribeMapa(ui->Edit1->text(), ui->Edit2->text()); }

// ---------------------------------------------------------------- buttons

void TForm26::Button1Click() { Guardar(); }

void TForm26::Guardar()
{
    const auto lat = numero(ui->Edit1->text(), true);
    const auto lon = numero(ui->Edit2->text(), false);
    // No position (or one that is no number) is never written.
    if (!lat || !lon || *lat == 0.0 || *lon == 0.0) {
        showProgramMessage(this, QStringLiteral("Info"), Texto(26, QStringLiteral("MsgBox5")), 0);
        return;
    }
    if (!CGPX::GPX_Save_GPS_Coords(host_, foto_, *lat, *lon, this))
        return; // the writer told the user
    showProgramMessage(this, QStringLiteral("Info"), Texto(26, QStringLiteral("MsgBox2")), 0);
    MuestraEtiquetasGuardadas();
    ui->Edit3->setText(ui->Edit1->text());
    ui->Edit4->setText(ui->Edit2->text());
}

void TForm26::MuestraEtiquetasGuardadas()
{
    ui->Label4->setText(QStringLiteral("%EXIF-GPS-Latitude%"));
    ui->Label5->setText(QStringLiteral("%EXIF-GPS-Longitude%"));
    const auto placeholders = meta::readExifPlaceholders(foto_);
    if (placeholders) {
        ui->Label4->setText(placeholders->expand(ui->Label4->text()));
        ui->Label5->setText(placeholders->expand(ui->Label5->text()));
    }
    ui->Label4->setVisible(true);
    ui->Label5->setVisible(true);
}

void TForm26::Button2Click()
{
    const auto lat = maps::coordinateLiteral(ui->Edit1->text(), true);
    const auto lon = maps::coordinateLiteral(ui->Edit2->text(), false);
    if (!lat || !lon)
        return;
    plat::launcher().openUrl(QUrl(QStringLiteral("https://www.google.com/maps/@%1,%2,15z").arg(*lat, *lon)));
}

void TForm26::Button3Click()
{
    MuestraEtiquetasGuardadas();
    QString lat;
    QString lon;
    LeePosicion(&lat, &lon);
    ui->Edit1->setText(lat);
    ui->Edit2->setText(lon);
    CGPX::GPS_ClearMarkers();
    CGPX::GPS_GotoLatLng(lat, lon);
    CGPX::GPS_AddMarker(lat, lon);
}

void TForm26::Button4Click()
{
    if (!showProgramMessage(this, QStringLiteral("Orvinta"), Texto(26, QStringLiteral("QuestionBox2")), 1))
        return;
    if (!CGPX::GPX_Delete_GPS_Coords(host_, foto_, this)) {
        showProgramMessage(this, QStringLiteral("Error"), Texto(26, QStringLiteral("MsgBox4")), 3);
        return;
    }
    showProgramMessage(this, QStringLiteral("Info"), Texto(26, QStringLiteral("MsgBox6")), 0);
    for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4})
        edit->setText(QStringLiteral("0"));
    if (revision_.borraPosicion)
        revision_.borraPosicion();
    {
        const QSignalBlocker quiet(ui->TrackBar1);
        ui->TrackBar1->setValue(3);
    }
    EscribeMapa(QStringLiteral("0"), QStringLiteral("0"));
}

void TForm26::Button5Click()
{
    if (width() == kAnchoLargo) {
        resize(kAnchoCorto, height());
        ui->Button5->setText(Texto(26, QStringLiteral("Button5")));
    } else if (width() == kAnchoCorto) {
        resize(kAnchoLargo, height());
        plat::keepWindowInside(this);
        ui->Button5->setText(Texto(26, QStringLiteral("Button7")));
    }
}

void TForm26::Button6Click()
{
    if (!ui->Edit5->text().isEmpty()) {
        CGPX::GPS_BuscaDireccion(ui->Edit5->text());
        return;
    }
    if (ui->Edit6->text().isEmpty() || ui->Edit7->text().isEmpty())
        return;
    QString lat = ui->Edit6->text();
    QString lon = ui->Edit7->text();
    lat.replace(QLatin1Char(','), QLatin1Char('.'));
    lon.replace(QLatin1Char(','), QLatin1Char('.'));
    CGPX::GPS_GotoLatLng(lat, lon);
    CGPX::GPS_AddMarker(lat, lon);
}

void TForm26::Button7Click() { resize(kAnchoCorto, height()); }

void TForm26::ImageEnView1Click() { close(); }

// ---------------------------------------------------------------- closing

void TForm26::done(int result)
{
    if (!cerrando_) {
        cerrando_ = true;
        FormClose();
        cerrando_ = false;
    }
    QDialog::done(result);
}

void TForm26::FormClose()
{
    ui->Button5->setText(Texto(26, QStringLiteral("Button5")));
    if (ui->Edit1->text() != ui->Edit3->text() || ui->Edit2->text() != ui->Edit4->text()) {
        if (showProgramMessage(this, QStringLiteral("Orvinta"), Texto(26, QStringLiteral("QuestionBox1")), 1))
            Guardar();
    }
    MuestraMapa(false);
}
