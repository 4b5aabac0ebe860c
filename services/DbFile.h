#pragma once
// Reads and statements on one database file, as the catalogue service and the
// settings store run them: never creating the file, never showing anything,
// the outcome as a DbResult.
#include "services/DbResult.h"
#include "services/SQLiteRows.h"

#include <QString>

#include <functional>

namespace db_file {

// Missing: no file at the path (nothing ran).
DbResult missing(const QString& file, const QString& statement);
// Runs every statement of the text read-write.
DbResult run(const QString& file, const QString& statement,
             sqlite_rows::Durability durability = sqlite_rows::Durability::Synced);
// Hands out every row of the query (read-only connection).
DbResult eachRow(const QString& file, const QString& query, const std::function<void(const sqlite_rows::Row&)>& each);
// Column 0 of the first row (empty for no row or a failure).
DbResult firstText(const QString& file, const QString& query, QString* value);

} // namespace db_file
