#include "tools/histogram/Form19_Histograma.h"

#include "platform/dialogs.h"
#include "platform/histogram_box.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/ToolHost.h"
#include "ui_Form19_Histograma.h"

#include <QRadioButton>

TForm19* Form19 = nullptr;

namespace {

using Box = plat::HistogramBox;

// The six small boxes: fixed channels and styles.
struct SmallBox {
    int number;
    int channels;
    Box::Style style;
};
constexpr SmallBox kSmallBoxes[] = {
    {2, Box::Red, Box::Style::FilledLines},
    {3, Box::Green, Box::Style::FilledLines},
    {4, Box::Blue, Box::Style::FilledLines},
    {5, 0, Box::Style::FilledLines}, // no channel: only its background
    {6, Box::Red | Box::Green | Box::Blue | Box::Grey, Box::Style::Lines},
    {7, Box::Hue, Box::Style::Lines},
};

} // namespace

TForm19::TForm19(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm19>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (int n = 1; n <= 7; ++n)
        caja(n)->setCursor(Qt::ArrowCursor);
    for (const SmallBox& small : kSmallBoxes) {
        caja(small.number)->setChannels(small.channels);
        caja(small.number)->setStyle(small.style);
    }
    caja(1)->setChannels(Box::Grey);
    caja(1)->setStyle(Box::Style::FilledLines); // "Bordes", as the layout ticks it

    connect(ui->Button1, &QPushButton::clicked, this, &TForm19::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm19::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm19::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm19::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm19::Button5Click);
    connect(ui->RadioButton1, &QRadioButton::clicked, this, &TForm19::RadioButton1Click);
    connect(ui->RadioButton2, &QRadioButton::clicked, this, &TForm19::RadioButton2Click);
    connect(ui->RadioButton3, &QRadioButton::clicked, this, &TForm19::RadioButton3Click);

    host_.commands().add(cmd::kHistogramsEntry, [this] { Muestra(); });
}

TForm19::~TForm19()
{
    if (Form19 == this)
        Form19 = nullptr;
}

Box* TForm19::caja(int n) const { return findChild<Box*>(QStringLiteral("HistogramBox%1").arg(n)); }

void TForm19::Muestra()
{
    if (host_.selectedIndexes().isEmpty())
        return;
    FormShow();
    plat::dialogs().execModal(this);
}

void TForm19::FormShow()
{
    caja(1)->setChannels(Box::Grey);
    for (int n = 1; n <= 7; ++n)
        caja(n)->clear();
    // The thumbnail is made now when the grid no longer holds it.
    const QString path = host_.photoPath(host_.currentOrFirstSelected());
    image_ = path.isEmpty() ? QImage() : host_.thumbnail(path);
    computeAll();
}

void TForm19::computeAll()
{
    // No photo (or an unreadable one): every box stays empty.
    for (int n = 1; n <= 7; ++n)
        caja(n)->compute(image_);
}

void TForm19::FormResize() { computeAll(); }

void TForm19::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before any photo was measured there is nothing to count again.
    if (!image_.isNull())
        FormResize();
}

void TForm19::setLargeChannels(int channels)
{
    caja(1)->setChannels(channels);
    caja(1)->compute(image_);
}

void TForm19::Button1Click() { setLargeChannels(Box::Grey); }
void TForm19::Button2Click() { setLargeChannels(Box::Red); }
void TForm19::Button3Click() { setLargeChannels(Box::Green); }
void TForm19::Button4Click() { setLargeChannels(Box::Blue); }
void TForm19::Button5Click() { setLargeChannels(Box::Red | Box::Green | Box::Blue | Box::Grey); }

void TForm19::RadioButton1Click()
{
    caja(1)->setStyle(Box::Style::Bars);
    caja(1)->compute(image_);
}

void TForm19::RadioButton2Click()
{
    caja(1)->setStyle(Box::Style::Lines);
    caja(1)->compute(image_);
}

void TForm19::RadioButton3Click()
{
    caja(1)->setStyle(Box::Style::FilledLines);
    caja(1)->compute(image_);
}
