#pragma once
// Another program's hold on a database file, as a sqlite3 shell that has run
// BEGIN EXCLUSIVE keeps it: every other connection meets "database is
// locked" (once its busy time-out has passed) until the hold is let go.
#include <QString>

struct sqlite3;

namespace testing_support {

class HeldDatabaseLock {
public:
    explicit HeldDatabaseLock(const QString& file);
    ~HeldDatabaseLock(); // lets go
    HeldDatabaseLock(const HeldDatabaseLock&) = delete;
    HeldDatabaseLock& operator=(const HeldDatabaseLock&) = delete;

    bool held() const { return held_; }
    void release();

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

} // namespace testing_support
