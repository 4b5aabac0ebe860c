#include "tools/colourfilter/Form11_FiltrosSeleccion.h"

#include "platform/color_swatch.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/LabelCodes.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"
#include "tools/colourfilter/ColourFilterRows.h"
#include "tools/review/ReviewStepper.h"
#include "ui_Form11_FiltrosSeleccion.h"

#include <QCheckBox>
#include <QMouseEvent>

#include <array>

TForm11* Form11 = nullptr;

TForm11::TForm11(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm11>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    ui->ListBox1->hide();
    ui->imgayuda->hide();
    for (int n = 1; n <= colour_filter::kRows; ++n)
        muestra(n)->installEventFilter(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
    connect(ui->Button2, &QToolButton::clicked, this, &TForm11::Button2Click);

    host_.commands().add(cmd::kColourFilterButton, [this] { Muestra(); });
}

TForm11::~TForm11()
{
    if (Form11 == this)
        Form11 = nullptr;
}

QCheckBox* TForm11::casilla(int n) const { return findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n)); }
QLabel* TForm11::muestra(int n) const { return findChild<QLabel*>(QStringLiteral("Image%1").arg(n)); }
QLabel* TForm11::cuenta(int n) const { return findChild<QLabel*>(QStringLiteral("Label%1").arg(n + 1)); }

QStringList TForm11::Codigos() const
{
    QStringList codes;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        codes << ui->ListBox1->item(i)->text();
    return codes;
}

void TForm11::Muestra()
{
    FormShow();
    show();
    raise();
    activateWindow();
}

void TForm11::FormShow()
{
    plat::placeWindow(this, host_.colourFilterPosition());

    const SettingsStore& store = host_.settings();
    for (int n = 1; n <= labels::kCount; ++n)
        plat::paintSwatch(muestra(n), store.labelColor(n));
    plat::paintSwatch(muestra(colour_filter::kRows), review::noLabelBarColour());

    host_.setColourBoxEnabled(false);

    // The counts of the moment the window opens; a box still being filled reads 0.
    const auto counts = colour_filter::countTexts(host_.colourBoxTexts());
    for (int n = 1; n <= colour_filter::kRows; ++n)
        cuenta(n)->setText(counts[size_t(n - 1)]);
}

void TForm11::Button1Click()
{
    if (host_.photoCount() <= 0)
        return;
    ui->ListBox1->clear();
    std::array<bool, colour_filter::kRows> ticks{};
    for (int n = 1; n <= colour_filter::kRows; ++n)
        ticks[size_t(n - 1)] = casilla(n)->isChecked();
    const QStringList codes = colour_filter::tickedCodes(ticks);
    if (codes.isEmpty()) {
        reject(); // closes, and unticks through done()
        return;
    }
    ui->ListBox1->addItems(codes);
    host_.applyColourFilter(codes);
}

void TForm11::Button2Click() { reject(); }

void TForm11::ImageClick(int n)
{
    if (QCheckBox* box = casilla(n))
        box->setChecked(!box->isChecked());
}

void TForm11::FormClose()
{
    for (int n = 1; n <= colour_filter::kRows; ++n)
        casilla(n)->setChecked(false);
    const bool filtering = ui->ListBox1->count() > 0;
    ui->ListBox1->clear();
    // The grid keeps what the last Apply showed; only the list of codes ends.
    if (filtering)
        host_.applyColourFilter({});
    host_.setColourBoxEnabled(true);
}

void TForm11::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool TForm11::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int n = 1; n <= colour_filter::kRows; ++n)
            if (watched == muestra(n)) {
                ImageClick(n);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
