#include "mainwindow/Form14_Opciones.h"

#include "mainwindow/Unit1.h"
#include "platform/color_swatch.h"
#include "platform/dialogs.h"
#include "services/Form6_MsgBox.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SQLiteTraductor.h"
#include "services/SqlQuote.h"
#include "ui_Form14_Opciones.h"
#include "ui_Unit1.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>

#include <sqlite3.h>

#include <cstdio>

TForm2* Form2 = nullptr;

namespace {

QString colorCode(int n) { return QStringLiteral("COLOR") + QString::number(n); }

// Only a real colour is written back: a caption that could not be read from the
// database ("FALLO!", or empty for a missing row) must not replace the stored value.
bool isStoredColor(const QString& caption)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(caption).hasMatch();
}

// The program's message box; before it exists, the system's.
void mensajeError(const QString& text)
{
    if (Form6)
        Form6->MsgBox(QStringLiteral("Error"), text, TForm6::Error);
    else
        plat::dialogs().messageBox(nullptr, QStringLiteral("Error"), text, plat::MessageIcon::Error, QMessageBox::Ok);
}

void mensajeSistema(QWidget* parent, const QString& text)
{
    plat::dialogs().messageBox(parent, QStringLiteral("Atención"), text, plat::MessageIcon::Error, QMessageBox::Ok);
}

int addLanguageRow(void* box, int columns, char** values, char**)
{
    auto* combo = static_cast<QComboBox*>(box);
    for (int i = 0; i < columns; ++i)
        combo->addItem(QString::fromUtf8(values[i]));
    return 0;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    setFixedSize(size());
    for (int n = 1; n <= 7; ++n)
        storeImage(n)->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Only a choice of the user changes the language, never a change made by the program.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TForm2::ComboBox1Change);
    FormCreate();
}

TForm2::~TForm2() = default;

QLabel* TForm2::storeLabel(int n) const
{
    QLabel* const labels[] = {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->Label7};
    return n >= 1 && n <= 7 ? labels[n - 1] : nullptr;
}

QLabel* TForm2::storeImage(int n) const
{
    QLabel* const images[] = {ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5, ui->Image6, ui->Image7};
    return n >= 1 && n <= 7 ? images[n - 1] : nullptr;
}

QString TForm2::configPath() const { return ProcesosImagen::Dame_ExePath() + QStringLiteral("QXConfig.db"); }

// ---- Colour store ----

QString TForm2::Hex_Etiqueta(int n) const
{
    const QLabel* label = storeLabel(n);
    return label ? label->text() : QString();
}

QColor TForm2::Color_Etiqueta(int n) const { return ProcesosImagen::HexToColor(Hex_Etiqueta(n)); }

std::optional<QColor> TForm2::Color_Codigo(const QString& code) const
{
    for (int n = 1; n <= 7; ++n)
        if (code == colorCode(n))
            return Color_Etiqueta(n);
    return std::nullopt;
}

void TForm2::Actualiza_Colores()
{
    for (int n = 1; n <= 7; ++n) {
        const QString hex = SQLiteControl::SQLite_Query(
            configPath(), QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color=") + SqlText(colorCode(n)));
        storeLabel(n)->setText(hex);
        plat::paintSwatch(storeImage(n), ProcesosImagen::HexToColor(hex));
    }
}

void TForm2::Establece_Colores()
{
    if (Form1) {
        Ui::TForm1* main = Form1->ui.get();
        plat::paintSwatch(main->Image1, Color_Etiqueta(1));
        plat::paintSwatch(main->Image2, Color_Etiqueta(3));
        plat::paintSwatch(main->Image3, Color_Etiqueta(2));
        plat::paintSwatch(main->Image5, Color_Etiqueta(4));
        plat::paintSwatch(main->Image4, kColorNegro);
        plat::paintSwatch(main->Image16, Color_Etiqueta(5));
        plat::paintSwatch(main->Image17, Color_Etiqueta(6));
        plat::paintSwatch(main->Image18, Color_Etiqueta(7));
    }

    Pinta_Muestras_Form3();

    if (Form1) {
        // Counts and the no-label colour come with the next recount; rebuilding the
        // items is no choice of the user, so the filter must not react to it.
        QComboBox* box = Form1->ui->ColorBox1;
        const QSignalBlocker quiet(box);
        box->clear();
        for (int n = 1; n <= 7; ++n)
            plat::addColorItem(box, QString(), Color_Etiqueta(n));
        plat::addColorItem(box, QString(), QColor(0, 0, 0));
        plat::addColorItem(box, QString(), QColor(0xFF, 0xFF, 0xFF));
    }
}

// The review window's swatches (Image1 COLOR1, Image3 COLOR2, Image2 COLOR3,
// Image5 COLOR4, Image7..Image9 COLOR5..COLOR7) are painted here; until that
// window is part of the program there is nothing to paint.
void TForm2::Pinta_Muestras_Form3() {}

// ---- Language list ----

bool TForm2::Lista_Idiomas_ComboBox()
{
    QComboBox* list = ui->ComboBox1;
    const QSignalBlocker quiet(list);
    list->clear();

    // Read-only: a missing settings database must not be created empty here.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(configPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        std::fprintf(stderr, "No se puede abrir base de datos: %s\n", error.toLocal8Bit().constData());
        mensajeSistema(this, QStringLiteral("Error al abrir base de datos"));
        plat::ShowMessage(error);
        sqlite3_close(db);
        return false;
    }

    char* error = nullptr;
    if (sqlite3_exec(db, "SELECT idioma FROM idiomas", addLanguageRow, list, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQL error: %s\n", error ? error : "");
        sqlite3_free(error);
        mensajeSistema(this, QStringLiteral("Error SQL"));
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);

    // The list always opens on its second entry; with a single language nothing is chosen.
    list->setCurrentIndex(1);
    return true;
}

void TForm2::ejecutaIdioma(const QString& statement)
{
    if (!SQLiteControl::SQLite_Exec(configPath(), statement))
        mensajeError(SQLiteTraductor::SQLiteTraductor_GetText(2, QStringLiteral("MsgBox2")));
}

void TForm2::ComboBox1Change()
{
    const int chosen = ui->ComboBox1->currentIndex();
    if (chosen < 0)
        return;

    // The entry's position is the row's id. One statement switches the active
    // language, so a failure can never leave the program without one, and an id
    // with no row changes nothing.
    const QString id = SqlText(chosen);
    ejecutaIdioma(QStringLiteral("UPDATE idiomas SET activo = CASE WHEN id=") + id + QStringLiteral(" THEN ")
                  + SqlText(QStringLiteral("1")) + QStringLiteral(" ELSE ") + SqlText(QStringLiteral("0"))
                  + QStringLiteral(" END WHERE EXISTS (SELECT 1 FROM idiomas WHERE id=") + id + QStringLiteral(")"));
    ejecutaIdioma(QStringLiteral("UPDATE configuracion SET primera_ejecucion=") + SqlText(QStringLiteral("1")));

    Aplica_Traduccion();
}

// The translation pass over every window belongs here; it comes with the
// language support, and until then the windows keep the texts of their layouts.
bool TForm2::Aplica_Traduccion() { return false; }

// ---- Events ----

void TForm2::FormCreate()
{
    Actualiza_Colores();
    Establece_Colores();
}

void TForm2::FormShow()
{
    if (!Lista_Idiomas_ComboBox())
        mensajeError(SQLiteTraductor::SQLiteTraductor_GetText(2, QStringLiteral("MsgBox2")));
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (int n = 1; n <= 7; ++n) {
            QLabel* image = storeImage(n);
            if (watched == image && mouse->button() == Qt::LeftButton && image->rect().contains(mouse->position().toPoint())) {
                ImageClick(n);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::ImageClick(int n)
{
    const std::optional<QColor> chosen = plat::dialogs().color(this, ultimoColorElegido_, QString());
    if (!chosen || !chosen->isValid())
        return;
    ultimoColorElegido_ = *chosen;

    // Held in the store at once; written to the database only by Accept.
    QLabel* label = storeLabel(n);
    label->setText(QStringLiteral("#") + ProcesosImagen::ColorToHex(*chosen));
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, *chosen);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    plat::paintSwatch(storeImage(n), *chosen);
}

void TForm2::Image1Click() { ImageClick(1); }
void TForm2::Image2Click() { ImageClick(2); }
void TForm2::Image3Click() { ImageClick(3); }
void TForm2::Image4Click() { ImageClick(4); }
void TForm2::Image5Click() { ImageClick(5); }
void TForm2::Image6Click() { ImageClick(6); }
void TForm2::Image7Click() { ImageClick(7); }

void TForm2::Button1Click()
{
    for (int n = 1; n <= 7; ++n) {
        const QString hex = Hex_Etiqueta(n);
        if (!isStoredColor(hex))
            continue;
        if (!SQLiteControl::SQLite_Exec(configPath(), QStringLiteral("UPDATE Colores SET hex_color=") + SqlText(hex)
                                                           + QStringLiteral(" WHERE Nombre_Color=") + SqlText(colorCode(n))))
            mensajeError(SQLiteTraductor::SQLiteTraductor_GetText(12, QStringLiteral("MsgBox1")));
    }

    Establece_Colores();

    if (Form1) {
        Form1->Actualiza_ColorBox();
        if (Form1->gridImageCount() > 0 && !Form1->Init_Conversion(false, false, QStringLiteral("NEGRO")))
            mensajeError(SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBox19")));
    }

    accept();
}
