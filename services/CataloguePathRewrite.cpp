#include "services/CataloguePathRewrite.h"

#include "services/CatalogueStatements.h"
#include "services/SQLiteRows.h"

// A project comes from anywhere: its own triggers never run on the rewrite.
CataloguePathRewrite::CataloguePathRewrite(const QString& file)
    : db_(std::make_unique<sqlite_rows::Database>(file, sqlite_rows::Database::Access::ReadWrite,
                                                  sqlite_rows::Durability::Synced, sqlite_rows::Origin::Foreign))
{
    ok_ = db_->exec(QStringLiteral("BEGIN IMMEDIATE")) || fail();
}

CataloguePathRewrite::~CataloguePathRewrite() = default;

bool CataloguePathRewrite::fail()
{
    error_ = db_->error();
    ok_ = false;
    return false;
}

bool CataloguePathRewrite::setPath(qint64 id, const QString& path)
{
    return ok_ && (db_->exec(catalogue_sql::setPathOfId(id, path)) || fail());
}

bool CataloguePathRewrite::commit()
{
    if (!ok_ || !db_->exec(QStringLiteral("COMMIT")))
        return ok_ ? fail() : false;
    ok_ = false; // done: nothing more goes into this transaction
    return true;
}
