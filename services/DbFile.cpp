#include "services/DbFile.h"

#include <QFileInfo>

namespace db_file {

DbResult missing(const QString& file, const QString& statement)
{
    return {DbError::Missing, QStringLiteral("no such file: ") + file, statement, DbCause::Other, file};
}

DbResult run(const QString& file, const QString& statement, sqlite_rows::Durability durability)
{
    if (!QFileInfo(file).isFile())
        return missing(file, statement);
    DbResult result;
    result.statement = statement;
    result.file = file;
    if (!sqlite_rows::execFile(file, statement, &result.message, durability, &result.cause))
        result.error = DbError::Failed;
    return result;
}

DbResult eachRow(const QString& file, const QString& query, const std::function<void(const sqlite_rows::Row&)>& each)
{
    if (!QFileInfo(file).isFile())
        return missing(file, query);
    DbResult result;
    result.statement = query;
    result.file = file;
    sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
    if (!db.isOpen()) {
        result.error = DbError::Unreadable;
        result.message = db.error();
    } else if (!db.forEachRow(query, each)) {
        result.error = DbError::Failed;
        result.message = db.error();
        result.cause = db.errorCause();
    }
    return result;
}

DbResult firstText(const QString& file, const QString& query, QString* value)
{
    value->clear();
    bool first = true;
    DbResult result = eachRow(file, query, [&](const sqlite_rows::Row& row) {
        if (first)
            *value = row.text(0);
        first = false;
    });
    if (!result)
        value->clear();
    return result;
}

} // namespace db_file
