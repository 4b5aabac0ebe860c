#include "mainwindow/options/Form14_Opciones.h"

#include "mainwindow/Unit1.h"
#include "platform/color_swatch.h"
#include "platform/dialogs.h"
#include "platform/window_placement.h"
#include "services/LabelCodes.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "services/StorageTrouble.h"
#include "services/language/LanguageList.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "ui_Form14_Opciones.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <cstdio>

TForm2* Form2 = nullptr;

namespace {

// The program's message box; before it exists, the system's.
void mensajeError(const QString& text)
{
    if (Form6)
        Form6->MsgBox(QStringLiteral("Error"), text, TForm6::Error);
    else
        plat::dialogs().messageBox(nullptr, QStringLiteral("Error"), text, plat::MessageIcon::Error, QMessageBox::Ok);
}

// As the statement helper tells a failed statement, then this window's own
// word; a full disk or a file another program holds in one message that says so.
void informaFallo(const DbResult& result, const QString& what)
{
    if (const QString trouble = storage_trouble::message(result); !trouble.isEmpty()) {
        mensajeError(what + QStringLiteral("\n\n") + trouble);
        return;
    }
    plat::ShowMessage(QStringLiteral("Error BDD ") + result.message);
    mensajeError(what);
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm2>())
{
    if (Form1) {
        store_ = &Form1->settings();
    } else {
        ownStore_ = std::make_unique<SettingsStore>();
        store_ = ownStore_.get();
    }
    ui->setupUi(this);
    setFixedSize(size());
    for (int n = 1; n <= 7; ++n)
        storeImage(n)->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Whoever changes a colour in the store, this window shows it.
    connect(store_, &SettingsStore::labelColoursChanged, this, &TForm2::muestraColores);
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

// ---- Colours ----

void TForm2::Actualiza_Colores()
{
    // A colour that cannot be read shows empty and black, and is never written back.
    if (const DbResult loaded = store_->loadLabelColours(); !loaded)
        qWarning("Colores: %s", qUtf8Printable(loaded.message));
    muestraColores();
}

void TForm2::muestraColores()
{
    for (int n = 1; n <= labels::kCount; ++n) {
        storeLabel(n)->setText(store_->labelHex(n));
        plat::paintSwatch(storeImage(n), store_->labelColor(n));
        if (storeLabel(n)->autoFillBackground())
            pintaFondo(n, store_->labelColor(n));
    }
}

void TForm2::pintaFondo(int n, const QColor& color)
{
    QLabel* label = storeLabel(n);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// ---- Language list ----

bool TForm2::Lista_Idiomas_ComboBox()
{
    QComboBox* list = ui->ComboBox1;
    const QSignalBlocker quiet(list);
    // Read-only: a missing settings database is never created empty here.
    if (!fillLanguageList(list, *store_, this))
        return false;

    // The list opens on the language in use (an entry's position is its row's id).
    int active = -1;
    if (const DbResult read = store_->activeLanguage(&active); !read)
        qWarning("Idioma activo: %s", qUtf8Printable(read.message));
    list->setCurrentIndex(active >= 0 && active < list->count() ? active : -1);
    return true;
}

void TForm2::informaIdioma(const DbResult& result)
{
    if (result)
        return;
    informaFallo(result, SQLiteTraductor::SQLiteTraductor_GetText(2, QStringLiteral("MsgBox2")));
}

void TForm2::ComboBox1Change()
{
    const int chosen = ui->ComboBox1->currentIndex();
    if (chosen < 0)
        return;

    // The entry's position is the row's id; an id with no row changes nothing.
    informaIdioma(store_->setActiveLanguage(chosen));
    informaIdioma(store_->endFirstRun());

    Aplica_Traduccion();
}

bool TForm2::Aplica_Traduccion() { return SQLiteTraductor::SQLiteTraductor_Traduce_Todo(); }

// ---- Events ----

void TForm2::FormCreate() { Actualiza_Colores(); }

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
    plat::centreWindow(this);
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
    // The picker opens on the label's colour as the store holds it now.
    const std::optional<QColor> chosen = plat::dialogs().color(this, store_->labelColor(n), QString());
    if (!chosen || !chosen->isValid())
        return;

    // Held in the store at once (the grid's bands and this window's label and
    // swatch follow its notice); written to the database only by Accept.
    store_->setLabelColor(n, *chosen);
    pintaFondo(n, *chosen);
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
    // Each colour that could not be saved says so; the store keeps them all.
    for (const DbResult& failed : store_->saveLabelColours())
        informaFallo(failed, SQLiteTraductor::SQLiteTraductor_GetText(12, QStringLiteral("MsgBox1")));

    if (Form1) {
        Form1->Actualiza_ColorBox();
        if (Form1->gridImageCount() > 0 && !Form1->Init_Conversion(false, false, QStringLiteral("NEGRO")))
            mensajeError(SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBox19")));
    }

    accept();
}

void TForm2::done(int result)
{
    if (result != QDialog::Accepted)
        store_->revertLabelColours();
    QDialog::done(result);
}
