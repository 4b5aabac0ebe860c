#pragma once
// Single statements and single-value queries. Every call opens the database,
// does one thing and closes it again; failures are shown to the user on the spot.
#include <QString>

struct sqlite3;

namespace SQLiteControl {

// The value a failed query yields.
inline const QString kFallo = QStringLiteral("FALLO!");

// Runs the whole text (one or more statements) read-write; never creates the file.
bool SQLite_Exec(const QString& database, const QString& statement);
// Column 0 of the first row; empty for no row or NULL; "FALLO!" when the query fails.
// A database file that does not exist ends the program with exit code 1.
QString SQLite_Query(const QString& database, const QString& statement);
// As SQLite_Query, and column 1 into *second (left as it was when the query fails).
QString SQLite_Query2(const QString& database, const QString& statement, QString* second);
// An open read-write connection for the caller to keep, or nullptr.
sqlite3* Init_SQLite(const QString& database);
void End_SQLite(sqlite3* connection);
bool SQLite_Run(sqlite3* connection, const QString& statement);
QString GetWinTemp();

} // namespace SQLiteControl
