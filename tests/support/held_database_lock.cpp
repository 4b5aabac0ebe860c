#include "tests/support/held_database_lock.h"

#include <QFile>

#include <sqlite3.h>

namespace testing_support {

HeldDatabaseLock::HeldDatabaseLock(const QString& file)
{
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

HeldDatabaseLock::~HeldDatabaseLock() { release(); }

void HeldDatabaseLock::release()
{
    if (held_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
    sqlite3_close(db_);
    db_ = nullptr;
}

} // namespace testing_support
