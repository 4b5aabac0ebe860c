#include "services/SQLiteTraductor.h"

#include "services/SQLiteControl.h"
#include "services/SQLiteRows.h"
#include "services/SettingsCheck.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"

#include <QCoreApplication>

namespace SQLiteTraductor {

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
    std::optional<InstallationProblem> problem;
    const QString languageDatabase =
        activeLanguageFile(SettingsStore::defaultPath(), QCoreApplication::applicationDirPath(), &problem);
    // Without settings or language the program cannot go on: one message says which file, then it ends.
    if (problem)
        endForInstallation(*problem);
    const QString statement = QStringLiteral("SELECT caption FROM traduccion WHERE form=") + SqlText(form)
        + QStringLiteral(" AND object=") + SqlText(object);
    return SQLiteControl::SQLite_Query(languageDatabase, statement);
}

} // namespace SQLiteTraductor
