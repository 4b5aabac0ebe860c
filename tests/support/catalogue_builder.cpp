#include "tests/support/catalogue_builder.h"

#include "services/CatalogueService.h"
#include "services/CatalogueStatements.h"
#include "services/SQLiteRows.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace testing_support {

bool buildCatalogue(const QString& file, const std::vector<CatalogueRow>& rows, const QString& version)
{
    QFile::remove(file);
    CatalogueService catalogue;
    catalogue.setPath(file);
    const CatalogueService::Creation creation = catalogue.create(version);
    if (!creation.ok()) {
        ADD_FAILURE() << "cannot make the catalogue " << file.toStdString() << ": "
                      << (creation.file ? creation.failedStatements.front().message : creation.file.message).toStdString();
        return false;
    }
    if (rows.empty())
        return true;
    QStringList values;
    for (const CatalogueRow& row : rows)
        values.append(catalogue_sql::rowValues(row.path, row.size, row.color, row.orden, row.puntos));
    return execOn(file, catalogue_sql::insertHead() + values.join(QStringLiteral(", ")) + QLatin1Char(';'));
}

bool execOn(const QString& file, const QString& statements)
{
    QString error;
    if (sqlite_rows::execFile(file, statements, &error))
        return true;
    ADD_FAILURE() << file.toStdString() << ": " << error.toStdString();
    return false;
}

} // namespace testing_support
