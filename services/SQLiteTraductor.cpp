#include "services/SQLiteTraductor.h"

#include "platform/dialogs.h"
#include "services/SQLiteControl.h"
#include "services/QtTranslation.h"
#include "services/SQLiteRows.h"
#include "services/SettingsCheck.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"
#include "services/TraduccionVentanas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace SQLiteTraductor {

namespace {

const char kConsultaTexto[] = "SELECT caption FROM traduccion WHERE form=?1 AND object=?2";

// The language database opened once for a whole pass, with its one query prepared.
class Textos {
public:
    explicit Textos(const QString& database)
    {
        QString error;
        db_ = sqlite_rows::openExisting(database, /*readOnly=*/true, &error);
        if (!db_) {
            error_ = error;
            return;
        }
        if (sqlite3_prepare_v2(db_, kConsultaTexto, -1, &query_, nullptr) != SQLITE_OK)
            takeError();
    }
    ~Textos()
    {
        sqlite3_finalize(query_);
        sqlite3_close(db_);
    }
    Textos(const Textos&) = delete;
    Textos& operator=(const Textos&) = delete;

    bool ok() const { return query_ != nullptr; }
    const QString& error() const { return error_; }

    // The first row's caption (empty for no row or NULL); false when the query fails.
    bool find(int form, const char* key, QString* text)
    {
        sqlite3_reset(query_);
        // The form number goes in as text, as every lookup compares it: the
        // column may hold it either way.
        const QByteArray formText = QByteArray::number(form);
        sqlite3_bind_text(query_, 1, formText.constData(), int(formText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(query_, 2, key, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(query_);
        if (rc == SQLITE_ROW) {
            const auto* caption = reinterpret_cast<const char*>(sqlite3_column_text(query_, 0));
            *text = caption ? QString::fromUtf8(caption) : QString();
            return true;
        }
        text->clear();
        if (rc == SQLITE_DONE)
            return true;
        takeError();
        return false;
    }

private:
    void takeError() { error_ = QString::fromUtf8(sqlite3_errmsg(db_)); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* query_ = nullptr;
    QString error_;
};

// A drop-down list being filled by consecutive rows: emptied at its first
// row, its signals quiet while it changes. The entry chosen before is chosen
// again afterwards (none at start-up, when the window chooses it on showing),
// so a window open during a change of language keeps its settings.
class ListaEnCurso {
public:
    ~ListaEnCurso() { termina(); }

    void anade(QComboBox* box, const QString& text)
    {
        if (box != box_) {
            termina();
            box_ = box;
            previous_ = box->currentIndex();
            quiet_ = std::make_unique<QSignalBlocker>(box);
            box->clear();
        }
        box->addItem(text);
    }

    void termina()
    {
        if (!box_)
            return;
        box_->setCurrentIndex(previous_ < box_->count() ? previous_ : -1);
        quiet_.reset();
        box_ = nullptr;
    }

private:
    QComboBox* box_ = nullptr;
    int previous_ = -1;
    std::unique_ptr<QSignalBlocker> quiet_;
};

void escribeTitulo(QObject* target, QWidget* window, const QString& text)
{
    if (target == window)
        window->setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(target))
        box->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
}

void escribe(const FilaTraduccion& fila, QObject* target, QWidget* window, const QString& text, ListaEnCurso& lista)
{
    if (fila.escritura != Escritura::ListItem)
        lista.termina();
    switch (fila.escritura) {
    case Escritura::Caption:
        escribeTitulo(target, window, text);
        break;
    case Escritura::MenuCaption:
        static_cast<QAction*>(target)->setText(text);
        break;
    case Escritura::Hint:
        if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setToolTip(text);
        else if (auto* action = qobject_cast<QAction*>(target))
            action->setToolTip(text);
        break;
    case Escritura::TabCaption: {
        auto* page = static_cast<QWidget*>(target);
        // The page's control is its stack's parent.
        for (QWidget* up = page->parentWidget(); up; up = up->parentWidget())
            if (auto* pages = qobject_cast<QTabWidget*>(up)) {
                pages->setTabText(pages->indexOf(page), text);
                break;
            }
        break;
    }
    case Escritura::ListItem:
        lista.anade(static_cast<QComboBox*>(target), text);
        break;
    }
}

} // namespace

QString SQLiteTraductor_GetLangPath(const QString& configDatabase)
{
    // Read quietly: a settings file that cannot answer is told once, by the text lookup.
    QString ruta;
    sqlite_rows::Database db(configDatabase, sqlite_rows::Database::Access::ReadOnly);
    db.firstText(QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"), &ruta);
    // Installations made on Windows store the path with backslashes.
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ruta;
}

QString SQLiteTraductor_GetText(int form, const QString& object)
{
    // The language databases are installed beside the program, not in the data folder.
    // Without settings or language the program cannot go on: one message says which file, then it ends.
    const QString languageDatabase =
        activeLanguageFileOrEnd(SettingsStore::defaultPath(), QCoreApplication::applicationDirPath());
    const QString statement = QStringLiteral("SELECT caption FROM traduccion WHERE form=") + SqlText(form)
        + QStringLiteral(" AND object=") + SqlText(object);
    return SQLiteControl::SQLite_Query(languageDatabase, statement);
}

namespace {
struct VentanasDelPrograma {
    ResolverVentana ventanas;
    std::function<void()> despues;
};
VentanasDelPrograma& delPrograma()
{
    static VentanasDelPrograma programa;
    return programa;
}
} // namespace

void SQLiteTraductor_SetVentanas(ResolverVentana ventanas, std::function<void()> despues)
{
    delPrograma() = {std::move(ventanas), std::move(despues)};
}

bool SQLiteTraductor_Traduce_Todo()
{
    // Copies: the hook may set the windows again.
    const VentanasDelPrograma programa = delPrograma();
    const bool done = SQLiteTraductor_Traduce_Todo(programa.ventanas);
    if (programa.despues)
        programa.despues();
    // Texts a window makes itself follow at its next language change event,
    // also where Qt's own translations did not change (and sent none).
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::postEvent(window, new QEvent(QEvent::LanguageChange));
    return done;
}

bool SQLiteTraductor_Traduce_Todo(const ResolverVentana& ventanas)
{
    const QString languageDatabase =
        activeLanguageFileOrEnd(SettingsStore::defaultPath(), QCoreApplication::applicationDirPath());
    // Qt's own dialogs and texts follow the language too.
    qt_translation::useLanguage(SQLiteTraductor_GetText(101, QStringLiteral("Idioma")));
    return Traduce_Desde(languageDatabase, ventanas);
}

bool Traduce_Desde(const QString& languageDatabase, const ResolverVentana& ventanas)
{
    Textos textos(languageDatabase);
    const auto fallo = [&] {
        // Told once for the whole pass; the windows keep the texts they show.
        plat::ShowMessage(QStringLiteral("Error Preparando consulta: ") + textos.error() + QLatin1Char('\n')
                          + QLatin1String(kConsultaTexto) + QLatin1Char('\n') + languageDatabase);
        return false;
    };
    if (!textos.ok())
        return fallo();

    bool todas = true;
    ListaEnCurso lista;
    const char* ventanaActual = nullptr;
    QWidget* window = nullptr;
    QString text;
    for (const FilaTraduccion& fila : TablaTraduccion()) {
        if (!ventanaActual || qstrcmp(ventanaActual, fila.ventana) != 0) {
            ventanaActual = fila.ventana;
            window = ventanas ? ventanas(QLatin1String(fila.ventana)) : nullptr;
        }
        QObject* target = window ? ObjetivoDeFila(fila, window) : nullptr;
        if (!target) {
            todas = false;
            continue;
        }
        if (!textos.find(fila.form, fila.clave, &text))
            return fallo();
        escribe(fila, target, window, text, lista);
    }
    return todas;
}

} // namespace SQLiteTraductor
