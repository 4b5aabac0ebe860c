#pragma once
// Rewrites photo paths of a catalogue file (a project, or a private copy of
// one) row by row inside one transaction: the file gets every new path or none.
#include <QString>

#include <memory>

namespace sqlite_rows { class Database; }

class CataloguePathRewrite {
public:
    // Opens the file and begins the transaction; ok() tells whether that worked.
    explicit CataloguePathRewrite(const QString& file);
    ~CataloguePathRewrite(); // without commit() everything is rolled back
    CataloguePathRewrite(const CataloguePathRewrite&) = delete;
    CataloguePathRewrite& operator=(const CataloguePathRewrite&) = delete;

    bool ok() const { return ok_; }
    // SQLite's words about the first failure.
    QString error() const { return error_; }

    // The row with this Id gets this path. False (and nothing more is written) after a failure.
    bool setPath(qint64 id, const QString& path);
    bool commit();

private:
    bool fail();

    std::unique_ptr<sqlite_rows::Database> db_;
    bool ok_ = false;
    QString error_;
};
