#include "services/language/Form16_SeleccionLenguaje.h"

#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "services/language/LanguageList.h"
#include "ui_Form16_SeleccionLenguaje.h"

#include <QShowEvent>

#include <cstdio>

TForm16* Form16 = nullptr;

namespace {

// This window's messages are the system's, untranslated: the language is what is being chosen.
void mensajeSistema(QWidget* parent, const QString& text) { languageSystemMessage(parent, text); }

// A failed write of the choice, as the statement helper tells one, then this window's own word.
void informaEscritura(QWidget* parent, const DbResult& result)
{
    if (result)
        return;
    plat::ShowMessage(QStringLiteral("Error BDD ") + result.message);
    mensajeSistema(parent, QStringLiteral("Se ha producido un error al acceder a la BDD"));
}

} // namespace

TForm16::TForm16(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm16>())
    , store_(std::make_unique<SettingsStore>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm16::Button1Click);
}

TForm16::~TForm16() = default;

bool TForm16::Lista_Idiomas_ComboBox()
{
    QComboBox* list = ui->ComboBox1;
    // Read-only: a missing settings database is reported, never created empty.
    if (!fillLanguageList(list, *store_, this))
        return false;
    // The second language is offered first; a table of one language offers that one.
    list->setCurrentIndex(list->count() > 1 ? 1 : list->count() - 1);
    return true;
}

void TForm16::FormShow()
{
    if (!Lista_Idiomas_ComboBox())
        mensajeSistema(this, QStringLiteral("Error SQL listando idiomas de la base de datos"));
}

void TForm16::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm16::Button1Click()
{
    const int chosen = ui->ComboBox1->currentIndex();
    if (chosen < 0) {
        // Nothing to choose from: as a close without OK, the question comes back at the next start.
        reject();
        return;
    }
    // The entry's position is the row's id. One statement switches the
    // active language, so no failure can leave the program without one.
    informaEscritura(this, store_->setActiveLanguage(chosen));
    informaEscritura(this, store_->endFirstRun());
    SQLiteTraductor::SQLiteTraductor_Traduce_Todo();
    accept();
}
