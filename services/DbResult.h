#pragma once
// What a call of the catalogue service or the settings store came to. Those
// services never show anything: the window that asked reports a failure in
// its own words.
#include <QString>

enum class DbError {
    None,
    Missing,    // no database file at the path; reads and writes never create one
    Unreadable, // the file cannot be opened as a database
    Failed,     // the statement failed; the message holds SQLite's words
    Rejected,   // a value the database does not hold (an unknown label, stars outside 0..5, a bad column name)
};

// What lies behind a failure, where it is something the user can act on
// rather than a fault of the database itself.
enum class DbCause {
    Other,
    InUse, // another program holds the file's lock (a sqlite3 shell, a backup) longer than we wait
    Full,  // the disk that holds the file has no room left
};

struct DbResult {
    DbError error = DbError::None;
    QString message;   // SQLite's message, or why nothing ran
    QString statement; // the statement that ran (or failed); empty when none did
    DbCause cause = DbCause::Other;
    QString file {}; // the database it ran on, where a report must name it
    bool ok() const { return error == DbError::None; }
    explicit operator bool() const { return ok(); }
};
