#include "services/SettingsCheck.h"

#include "platform/dialogs.h"
#include "platform/file_users.h"
#include "services/SQLiteRows.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

using Kind = InstallationProblem::Kind;

// While another program holds the settings, a text lookup that knows the
// language already waits only this long for it.
constexpr int kKnownLanguageWaitMs = 100;

// The language found by the last lookup that could read the settings.
struct KnownLanguage {
    QString settingsFile;
    QString programFolder;
    QString language;
};
KnownLanguage& knownLanguage()
{
    static KnownLanguage known;
    return known;
}

// Every table and column of the settings that the program reads or writes.
const char* const kSettingsShape[] = {
    "SELECT primera_ejecucion, display_size, ventana_info, ventana_archivos, path_form32_exe, histograma, "
    "ultimo_directorio FROM configuracion",
    "SELECT nombre_color, hex_color FROM colores",
    "SELECT id, idioma, activo, ruta FROM idiomas",
    "SELECT id, path FROM ultimos_proyectos",
    "SELECT orden, carpeta_alias, carpeta_path FROM carpetas_favoritas",
};

InstallationProblem problem(Kind kind, const QString& file, const QString& detail = {})
{
    return {kind, file, detail};
}

// A database that opens, passes SQLite's own check and compiles these
// queries; else why not. A lock another program holds is no damage: that
// problem is InUse, whatever the file.
std::optional<InstallationProblem> unusable(const QString& file, Kind damaged, const QStringList& queries)
{
    sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
    const auto failed = [&](const QString& why) {
        return problem(db.errorCause() == DbCause::InUse ? Kind::InUse : damaged, file, why);
    };
    if (!db.isOpen())
        return problem(damaged, file, db.error());
    QString check;
    if (!db.firstText(QStringLiteral("PRAGMA quick_check"), &check))
        return failed(db.error());
    if (check != QLatin1String("ok"))
        return problem(damaged, file, check);
    for (const QString& query : queries)
        if (!db.compiles(query))
            return failed(db.error());
    return std::nullopt;
}

} // namespace

QString activeLanguageFile(const QString& settingsFile, const QString& programFolder,
                           std::optional<InstallationProblem>* found)
{
    found->reset();
    if (!QFileInfo(settingsFile).isFile()) {
        *found = problem(Kind::SettingsMissing, settingsFile);
        return {};
    }
    const KnownLanguage& known = knownLanguage();
    const bool knownBefore = known.settingsFile == settingsFile && known.programFolder == programFolder
        && QFileInfo(known.language).isFile();
    sqlite_rows::Database db(settingsFile, sqlite_rows::Database::Access::ReadOnly);
    if (knownBefore)
        db.setBusyTimeout(kKnownLanguageWaitMs);
    QString ruta;
    if (!db.isOpen() || !db.firstText(QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"), &ruta)) {
        if (db.isOpen() && db.errorCause() == DbCause::InUse) {
            // Held by another program for now: the language has not changed meanwhile.
            if (knownBefore)
                return known.language;
            *found = problem(Kind::InUse, settingsFile, db.error());
            return {};
        }
        *found = problem(Kind::SettingsDamaged, settingsFile, db.error());
        return {};
    }
    // Installations made on Windows store the path with backslashes.
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (ruta.isEmpty()) {
        *found = problem(Kind::SettingsDamaged, settingsFile, QStringLiteral("idiomas: no active language"));
        return {};
    }
    const QString language = programFolder + QLatin1Char('/') + ruta;
    if (!QFileInfo(language).isFile()) {
        *found = problem(Kind::LanguageMissing, language);
        return {};
    }
    knownLanguage() = {settingsFile, programFolder, language};
    return language;
}

std::optional<InstallationProblem> checkInstallation(const QString& settingsFile, const QString& programFolder)
{
    if (!QFileInfo(settingsFile).isFile())
        return problem(Kind::SettingsMissing, settingsFile);
    QStringList shape;
    for (const char* query : kSettingsShape)
        shape.append(QLatin1String(query));
    if (std::optional<InstallationProblem> found = unusable(settingsFile, Kind::SettingsDamaged, shape))
        return found;
    {
        sqlite_rows::Database db(settingsFile, sqlite_rows::Database::Access::ReadOnly);
        QString rows;
        if (!db.firstText(QStringLiteral("SELECT COUNT(*) FROM configuracion"), &rows))
            return problem(db.errorCause() == DbCause::InUse ? Kind::InUse : Kind::SettingsDamaged, settingsFile, db.error());
        if (rows.toInt() < 1)
            return problem(Kind::SettingsDamaged, settingsFile, QStringLiteral("configuracion: no row"));
    }
    std::optional<InstallationProblem> found;
    const QString language = activeLanguageFile(settingsFile, programFolder, &found);
    if (found)
        return found;
    return unusable(language, Kind::LanguageDamaged, {QStringLiteral("SELECT form, object, caption FROM traduccion")});
}

QString installationMessage(const InstallationProblem& p)
{
    const QString detail = p.detail.isEmpty() ? QString() : QStringLiteral("\n(") + p.detail + QLatin1Char(')');
    QString es;
    QString en;
    switch (p.kind) {
    case Kind::SettingsMissing:
        es = QStringLiteral("Orvinta no encuentra su archivo de ajustes:\n%1\n\n"
                            "Para instalarlo con los ajustes de fábrica, inicie Orvinta con scripts/run.sh, "
                            "que lo copia cuando falta.");
        en = QStringLiteral("Orvinta cannot find its settings file:\n%1\n\n"
                            "To install it with the default settings, start Orvinta with scripts/run.sh, "
                            "which copies it when it is missing.");
        break;
    case Kind::SettingsDamaged:
        es = QStringLiteral("El archivo de ajustes de Orvinta está dañado y no se puede usar:\n%1%2\n\n"
                            "Para volver a los ajustes de fábrica, borre o renombre ese archivo e inicie Orvinta "
                            "con scripts/run.sh, que instala uno nuevo cuando falta.");
        en = QStringLiteral("Orvinta's settings file is damaged and cannot be used:\n%1%2\n\n"
                            "To go back to the default settings, delete or rename that file and start Orvinta "
                            "with scripts/run.sh, which installs a new one when it is missing.");
        break;
    case Kind::LanguageMissing:
        es = QStringLiteral("Orvinta no encuentra los textos del idioma elegido:\n%1\n\n"
                            "Vuelva a instalar el programa (scripts/build.sh crea los archivos de idioma junto a él).");
        en = QStringLiteral("Orvinta cannot find the texts of the chosen language:\n%1\n\n"
                            "Please install the program again (scripts/build.sh makes the language files beside it).");
        break;
    case Kind::InUse: {
        QString programs = plat::describe(plat::programsUsing(p.file));
        if (!programs.isEmpty())
            programs = QStringLiteral(" (") + programs + QLatin1Char(')');
        es = QStringLiteral("Otro programa%2 está usando este archivo de Orvinta, que por eso no se puede leer ahora:\n%1\n\n"
                            "El archivo no está dañado. Cierre ese programa, o espere a que termine, y pulse Retry; "
                            "Cancel cierra Orvinta.")
                 .arg(p.file, programs);
        en = QStringLiteral("Another program%2 is using this file of Orvinta's, so it cannot be read now:\n%1\n\n"
                            "The file is not damaged. Close that program, or wait until it has finished, and press Retry; "
                            "Cancel closes Orvinta.")
                 .arg(p.file, programs);
        return es + QStringLiteral("\n\n") + en;
    }
    case Kind::LanguageDamaged:
        es = QStringLiteral("Los textos del idioma elegido están dañados:\n%1%2\n\n"
                            "Vuelva a instalar el programa (scripts/build.sh crea los archivos de idioma junto a él).");
        en = QStringLiteral("The texts of the chosen language are damaged:\n%1%2\n\n"
                            "Please install the program again (scripts/build.sh makes the language files beside it).");
        break;
    }
    const auto fill = [&](const QString& text) {
        return text.contains(QLatin1String("%2")) ? text.arg(p.file, detail) : text.arg(p.file);
    };
    return fill(es) + QStringLiteral("\nOrvinta se cerrará.\n\n") + fill(en) + QStringLiteral("\nOrvinta will close now.");
}

void endForInstallation(const InstallationProblem& p)
{
    plat::dialogs().messageBox(nullptr, QStringLiteral("Orvinta"), installationMessage(p), plat::MessageIcon::Error,
                               QMessageBox::Ok);
    std::_Exit(1);
}

void tellInstallationProblem(const InstallationProblem& p)
{
    if (p.kind != Kind::InUse)
        endForInstallation(p);
    if (plat::dialogs().messageBox(nullptr, QStringLiteral("Orvinta"), installationMessage(p), plat::MessageIcon::Warning,
                                   QMessageBox::Retry | QMessageBox::Cancel)
        != QMessageBox::Retry)
        std::_Exit(1);
}

void ensureInstallation(const QString& settingsFile, const QString& programFolder)
{
    while (const std::optional<InstallationProblem> found = checkInstallation(settingsFile, programFolder))
        tellInstallationProblem(*found);
}

QString activeLanguageFileOrEnd(const QString& settingsFile, const QString& programFolder)
{
    for (;;) {
        std::optional<InstallationProblem> found;
        const QString language = activeLanguageFile(settingsFile, programFolder, &found);
        if (!found)
            return language;
        tellInstallationProblem(*found);
    }
}
