#include "mainwindow/CatalogStatements.h"

#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"

namespace catalog_sql {
namespace {

// A quoted copy of each path and a little around it.
qsizetype roughLength(const QStringList& paths)
{
    qsizetype n = 160;
    for (const QString& p : paths)
        n += p.size() + 20;
    return n;
}

void appendQuotedList(QString& sql, const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += SqlText(paths.at(i));
    }
}

} // namespace

QString setForPaths(const QString& column, const QStringList& paths, const QString& value)
{
    QString sql;
    sql.reserve(roughLength(paths));
    sql += QStringLiteral("UPDATE IndiceFicheros SET ") + column + QStringLiteral(" = ") + SqlText(value)
        + QStringLiteral(" WHERE Path_Imagen IN (");
    appendQuotedList(sql, paths);
    sql += QLatin1Char(')');
    return sql;
}

QString orderOfPaths(const QStringList& paths)
{
    QString sql;
    sql.reserve(roughLength(paths) + 8 * paths.size());
    sql += QStringLiteral("UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('(') + SqlText(paths.at(i)) + QStringLiteral(", ") + SqlText(i) + QLatin1Char(')');
    }
    sql += QStringLiteral(") AS v WHERE Path_Imagen = v.column1");
    return sql;
}

QString deletePath(const QString& path)
{
    return QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(path) + QLatin1Char(';');
}

QString deletePaths(const QStringList& paths)
{
    QString sql;
    sql.reserve(roughLength(paths));
    sql += QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen IN (");
    appendQuotedList(sql, paths);
    sql += QStringLiteral(");");
    return sql;
}

QString insertNewPhoto(const QString& path, qint64 size)
{
    return QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES (") + SqlText(path)
        + QStringLiteral(", ") + SqlText(size) + QStringLiteral(", ") + SqlText(QStringLiteral("NEGRO"))
        + QStringLiteral(", ") + SqlText(QStringLiteral("0")) + QStringLiteral(", ") + SqlText(QStringLiteral("0"))
        + QStringLiteral(");");
}

QString updateSize(const QString& path, qint64 size)
{
    return QStringLiteral("UPDATE IndiceFicheros SET Size=") + SqlText(size) + QStringLiteral(" WHERE Path_Imagen = ")
        + SqlText(path) + QLatin1Char(';');
}

QString markUnsaved() { return QStringLiteral("UPDATE InfoIndexado SET Modificacion=") + SqlText(QStringLiteral("1")); }

QString markSaved() { return QStringLiteral("UPDATE InfoIndexado SET Modificacion=") + SqlText(QStringLiteral("0")); }

bool readPathsInOrder(const QString& catalogPath, QStringList* paths)
{
    paths->clear();
    sqlite_rows::Database db(catalogPath, sqlite_rows::Database::Access::ReadOnly);
    const bool ok = db.forEachRow(QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros ORDER BY Orden ASC, Id ASC"),
                                  [paths](const sqlite_rows::Row& row) { paths->append(row.text(0)); });
    if (!ok)
        paths->clear();
    return ok;
}

} // namespace catalog_sql
