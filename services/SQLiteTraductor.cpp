#include "services/SQLiteTraductor.h"

#include "services/SQLiteControl.h"
#include "services/SettingsStore.h"
#include "services/SqlQuote.h"

#include <QCoreApplication>

namespace SQLiteTraductor {

QString SQLiteTraductor_GetLangPath(const QString& configDatabase)
{
    QString ruta = SQLiteControl::SQLite_Query(configDatabase, QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"));
    // Installations made on Windows store the path with backslashes.
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ruta;
}

QString SQLiteTraductor_GetText(int form, const QString& object)
{
    const QString configDatabase = SettingsStore::defaultPath();
    // The language databases are installed beside the program, not in the data folder.
    const QString languageDatabase =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + SQLiteTraductor_GetLangPath(configDatabase);
    const QString statement = QStringLiteral("SELECT caption FROM traduccion WHERE form=") + SqlText(form)
        + QStringLiteral(" AND object=") + SqlText(object);
    return SQLiteControl::SQLite_Query(languageDatabase, statement);
}

} // namespace SQLiteTraductor
