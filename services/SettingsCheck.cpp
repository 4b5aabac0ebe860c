#include "services/SettingsCheck.h"

#include "platform/dialogs.h"
#include "services/SQLiteRows.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

using Kind = InstallationProblem::Kind;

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

// A database that opens, passes SQLite's own check and compiles these queries.
std::optional<QString> unusable(sqlite_rows::Database& db, const QStringList& queries)
{
    if (!db.isOpen())
        return db.error();
    QString check;
    if (!db.firstText(QStringLiteral("PRAGMA quick_check"), &check))
        return db.error();
    if (check != QLatin1String("ok"))
        return check;
    for (const QString& query : queries)
        if (!db.compiles(query))
            return db.error();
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
    sqlite_rows::Database db(settingsFile, sqlite_rows::Database::Access::ReadOnly);
    QString ruta;
    if (!db.isOpen() || !db.firstText(QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"), &ruta)) {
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
    return language;
}

std::optional<InstallationProblem> checkInstallation(const QString& settingsFile, const QString& programFolder)
{
    if (!QFileInfo(settingsFile).isFile())
        return problem(Kind::SettingsMissing, settingsFile);
    {
        sqlite_rows::Database db(settingsFile, sqlite_rows::Database::Access::ReadOnly);
        QStringList shape;
        for (const char* query : kSettingsShape)
            shape.append(QLatin1String(query));
        if (const std::optional<QString> why = unusable(db, shape))
            return problem(Kind::SettingsDamaged, settingsFile, *why);
        QString rows;
        if (!db.firstText(QStringLiteral("SELECT COUNT(*) FROM configuracion"), &rows) || rows.toInt() < 1)
            return problem(Kind::SettingsDamaged, settingsFile, QStringLiteral("configuracion: no row"));
    }
    std::optional<InstallationProblem> found;
    const QString language = activeLanguageFile(settingsFile, programFolder, &found);
    if (found)
        return found;
    sqlite_rows::Database db(language, sqlite_rows::Database::Access::ReadOnly);
    if (const std::optional<QString> why = unusable(db, {QStringLiteral("SELECT form, object, caption FROM traduccion")}))
        return problem(Kind::LanguageDamaged, language, *why);
    return std::nullopt;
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
