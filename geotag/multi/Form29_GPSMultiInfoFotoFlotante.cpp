#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"

#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/thumbgrid/thumbnail_decoder.h"
#include "platform/window_owner.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/ToolHost.h"
#include "ui_Form29_GPSMultiInfoFotoFlotante.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QShowEvent>
#include <QStyle>

TForm29* Form29 = nullptr;

TForm29::TForm29(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm29>())
    , host_(host)
{
    ui->setupUi(this);
    // Above the map window because it is tied to it (Muestra), not above
    // every window: the windows opened from here (the review window, the
    // IPTC editor) and from those come over it.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setModal(false);
    ui->Button1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->ImageEnView1->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm29::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm29::Button2Click);
}

TForm29::~TForm29() = default;

void TForm29::Llena(const QString& photo)
{
    foto_ = photo;
    const QImage image = plat::loadThumbnail(photo, ui->ImageEnView1->size());
    ui->ImageEnView1->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    ui->Label1->setText(QFileInfo(photo).fileName());
    const auto gps = meta::readGps(photo);
    const QLocale local = QLocale::system();
    if (gps) {
        ui->Edit1->setText(local.toString(gps->latitude, 'g', 15) + QStringLiteral(" / ") + meta::dmsText(gps->latitude, true));
        ui->Edit2->setText(local.toString(gps->longitude, 'g', 15) + QStringLiteral(" / ")
                           + meta::dmsText(gps->longitude, false));
    } else {
        ui->Edit1->clear();
        ui->Edit2->clear();
    }
    ui->Memo1->clear();
    ui->Memo1->setPlainText(meta::readIptcDataset(photo, meta::iptc::Caption).join(QLatin1Char('\n')));
    ui->Edit3->setText(meta::readIptcDataset(photo, meta::iptc::ObjectName).join(QLatin1Char(' ')));
}

void TForm29::Muestra(QWidget* mapWindow)
{
    ventanaMapa_ = mapWindow;
    // Tied to the map window: usable while that one is modal.
    plat::setOwnerWindow(this, mapWindow);
    if (isVisible())
        FormShow();
    show();
    raise();
}

void TForm29::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm29::FormShow()
{
    if (!ventanaMapa_)
        return;
    const QRect map = ventanaMapa_->frameGeometry();
    plat::placeWindow(this, QPoint(map.left() + map.width() - frameGeometry().width() - 5, map.top() + 30));
}

void TForm29::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

void TForm29::FormClose() { ui->ImageEnView1->clear(); }

bool TForm29::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ImageEnView1 && event->type() == QEvent::MouseButtonRelease) {
        ImageEnView1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm29::ImageEnView1Click()
{
    const QString photo = foto_;
    close();
    // Selects the photo in the grid and opens the review window on it.
    host_.commands().run(cmd::kReviewShowPath, photo);
}

void TForm29::Button1Click() { close(); }

void TForm29::Button2Click() { host_.commands().run(cmd::kIptcEditFile, foto_); }
