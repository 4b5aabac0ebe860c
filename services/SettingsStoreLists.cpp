// The two lists of the settings: favourite folders (carpetas_favoritas) and
// recent projects (ultimos_proyectos).
#include "services/SettingsStore.h"

#include "services/DbFile.h"
#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"

namespace {

QString pathOfId(int id) { return QStringLiteral("SELECT path FROM ultimos_proyectos WHERE id=") + SqlText(id); }

QString updateOfId(int id, const QString& path)
{
    return QStringLiteral("UPDATE ultimos_proyectos SET path = ") + SqlText(path) + QStringLiteral(" WHERE id=") + SqlText(id);
}

} // namespace

// ---- Favourite folders ----

DbResult SettingsStore::favourites(QList<Favourite>* list) const
{
    list->clear();
    const DbResult result = db_file::eachRow(
        path(), QStringLiteral("SELECT carpeta_alias, carpeta_path FROM carpetas_favoritas ORDER BY orden"),
        [list](const sqlite_rows::Row& row) { list->append({row.text(0), row.text(1)}); });
    if (!result)
        list->clear();
    return result;
}

DbResult SettingsStore::addFavourite(int position, const QString& alias, const QString& path)
{
    return run(QStringLiteral("INSERT INTO carpetas_favoritas (ORDEN, CARPETA_ALIAS, CARPETA_PATH) VALUES (")
               + SqlText(position) + QStringLiteral(", ") + SqlText(alias) + QStringLiteral(", ") + SqlText(path)
               + QLatin1Char(')'));
}

DbResult SettingsStore::removeFavourite(const QString& path)
{
    return run(QStringLiteral("DELETE FROM carpetas_favoritas WHERE carpeta_path=") + SqlText(path) + QLatin1Char(';'));
}

DbResult SettingsStore::setFavouriteOrder(const QStringList& pathsInOrder)
{
    if (pathsInOrder.isEmpty())
        return {};
    QString statement = QStringLiteral("UPDATE Carpetas_Favoritas SET Orden = CASE Carpeta_Path ");
    QStringList quoted;
    for (qsizetype i = 0; i < pathsInOrder.size(); ++i) {
        const QString path = SqlText(pathsInOrder.at(i));
        statement += QStringLiteral(" WHEN ") + path + QStringLiteral(" THEN ") + SqlText(i);
        quoted.append(path);
    }
    statement += QStringLiteral(" END WHERE Carpeta_Path IN (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    return run(statement);
}

// ---- Recent projects ----

DbResult SettingsStore::addRecentProject(const QString& project)
{
    if (!exists())
        return missing({});
    if (const std::optional<DbResult> refused = readOnlyRefusal({}))
        return *refused;
    // One connection and one transaction: the list moves whole or not at all.
    sqlite_rows::Database db(path(), sqlite_rows::Database::Access::ReadWrite);
    const bool ok = db.inTransaction([&] {
        QString count;
        QString listed;
        if (!db.firstText(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos"), &count)
            || !db.firstText(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE path=") + SqlText(project), &listed))
            return false;
        // A listed project keeps its place (exact comparison, letter case counts).
        if (!listed.isEmpty())
            return true;
        // The new path on top, the others one place down; the fifth drops out.
        const int n = count.toInt();
        QStringList list{project};
        const int kept = n >= kRecentProjects ? kRecentProjects - 1 : n;
        for (int id = 1; id <= kept; ++id) {
            QString shifted;
            if (!db.firstText(pathOfId(id), &shifted))
                return false;
            list.append(shifted);
        }
        const int updated = n >= kRecentProjects ? kRecentProjects : n;
        for (int id = 1; id <= updated; ++id)
            if (!db.exec(updateOfId(id, list[id - 1])))
                return false;
        return n >= kRecentProjects
            || db.exec(QStringLiteral("INSERT INTO ultimos_proyectos (path) VALUES (") + SqlText(list[n]) + QLatin1Char(')'));
    });
    if (ok)
        return {};
    return {db.isOpen() ? DbError::Failed : DbError::Unreadable, db.error(), {}, db.errorCause(), path()};
}

QString SettingsStore::recentProject(int id) const
{
    QString project;
    firstText(pathOfId(id), &project);
    return project;
}
