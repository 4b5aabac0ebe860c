#pragma once
// Catalogue files for tests, made with the program's own schema (the
// catalogue service writes it) and the rows a test lists.
#include <QString>

#include <vector>

namespace testing_support {

struct CatalogueRow {
    QString path;
    qint64 size = 0;
    QString color = QStringLiteral("NEGRO");
    qint64 orden = 0;
    qint64 puntos = 0;
};

// Makes a new catalogue file (any old one is replaced) holding these rows in
// this order (Ids 1, 2, ...); `version` goes into InfoPrograma. False, with a
// test failure that says why, when the file could not be made.
bool buildCatalogue(const QString& file, const std::vector<CatalogueRow>& rows, const QString& version = QStringLiteral("120"));

// Runs raw statements on a file (for damage the program itself never writes);
// false, with a test failure, when they failed.
bool execOn(const QString& file, const QString& statements);

} // namespace testing_support
