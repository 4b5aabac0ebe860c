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

struct DbResult {
    DbError error = DbError::None;
    QString message;   // SQLite's message, or why nothing ran
    QString statement; // the statement that ran (or failed); empty when none did
    bool ok() const { return error == DbError::None; }
    explicit operator bool() const { return ok(); }
};
