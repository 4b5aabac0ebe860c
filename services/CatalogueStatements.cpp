#include "services/CatalogueStatements.h"

#include "services/SqlQuote.h"

namespace catalogue_sql {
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

// Star filter items 6 and 7: photos with stars, most or fewest first.
constexpr int kMostStarsFirst = 6;
constexpr int kFewestStarsFirst = 7;

} // namespace

QStringList schema(const QString& version)
{
    return {
        QStringLiteral("CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Path_Imagen TEXT, Size TEXT, Color TEXT, Orden INT, Puntos INT)"),
        QStringLiteral("CREATE TABLE InfoIndexado (Modificacion INT)"),
        QStringLiteral("INSERT INTO InfoIndexado (MODIFICACION) VALUES (") + SqlText(QStringLiteral("0")) + QLatin1Char(')'),
        QStringLiteral("CREATE TABLE InfoPrograma (Version INT)"),
        QStringLiteral("INSERT INTO InfoPrograma (VERSION) VALUES (") + SqlText(version) + QLatin1Char(')'),
    };
}

const QString& insertHead()
{
    static const QString head =
        QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES ");
    return head;
}

QString rowValues(const QString& path, qint64 size, const QString& color, qint64 orden, qint64 puntos)
{
    return QLatin1Char('(') + SqlText(path) + QLatin1String(", ") + SqlText(size) + QLatin1String(", ")
        + SqlText(color) + QLatin1String(", ") + SqlText(orden) + QLatin1String(", ") + SqlText(puntos)
        + QLatin1Char(')');
}

QString insertNewPhoto(const QString& path, qint64 size)
{
    return QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES (") + SqlText(path)
        + QStringLiteral(", ") + SqlText(size) + QStringLiteral(", ") + SqlText(QStringLiteral("NEGRO"))
        + QStringLiteral(", ") + SqlText(QStringLiteral("0")) + QStringLiteral(", ") + SqlText(QStringLiteral("0"))
        + QStringLiteral(");");
}

QString deletePath(const QString& path)
{
    return QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(path) + QLatin1Char(';');
}

QString renamePath(const QString& from, const QString& to)
{
    return QStringLiteral("UPDATE IndiceFicheros SET Path_Imagen=") + SqlText(to)
        + QStringLiteral(" WHERE Path_Imagen=") + SqlText(from) + QLatin1Char(';');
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

QString updateSize(const QString& path, qint64 size)
{
    return QStringLiteral("UPDATE IndiceFicheros SET Size=") + SqlText(size) + QStringLiteral(" WHERE Path_Imagen = ")
        + SqlText(path) + QLatin1Char(';');
}

QString rowsOfPath(const QString& path)
{
    return QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros WHERE Path_Imagen = ") + SqlText(path);
}

namespace {
// The characters of every path, to reserve a statement's room at once.
qsizetype pathCharacters(const QList<QPair<QString, qint64>>& pathsAndSizes)
{
    qsizetype n = 0;
    for (const auto& row : pathsAndSizes)
        n += row.first.size();
    return n;
}
} // namespace

QString insertNewPhotos(const QList<QPair<QString, qint64>>& pathsAndSizes)
{
    QString sql;
    sql.reserve(160 + 48 * pathsAndSizes.size() + pathCharacters(pathsAndSizes));
    sql += insertHead();
    for (qsizetype i = 0; i < pathsAndSizes.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += rowValues(pathsAndSizes.at(i).first, pathsAndSizes.at(i).second, QStringLiteral("NEGRO"), 0, 0);
    }
    sql += QLatin1Char(';');
    return sql;
}

QString insertNewPhotosLast(const QList<QPair<QString, qint64>>& pathsAndSizes)
{
    QString sql;
    sql.reserve(200 + 56 * pathsAndSizes.size() + pathCharacters(pathsAndSizes));
    // The highest Orden is read once, before any new row is in.
    sql += QStringLiteral("INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) SELECT v.column1, "
                          "v.column2, ")
        + SqlText(QStringLiteral("NEGRO"))
        + QStringLiteral(", (SELECT IFNULL(MAX(Orden), -1) FROM IndiceFicheros) + v.column3, ") + SqlText(QStringLiteral("0"))
        + QStringLiteral(" FROM (VALUES ");
    for (qsizetype i = 0; i < pathsAndSizes.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('(') + SqlText(pathsAndSizes.at(i).first) + QStringLiteral(", ")
            + SqlText(pathsAndSizes.at(i).second) + QStringLiteral(", ") + SqlText(i + 1) + QLatin1Char(')');
    }
    sql += QStringLiteral(") AS v;");
    return sql;
}

QString updateSizes(const QList<QPair<QString, qint64>>& pathsAndSizes)
{
    QString sql;
    sql += QStringLiteral("UPDATE IndiceFicheros SET Size = v.column2 FROM (VALUES ");
    for (qsizetype i = 0; i < pathsAndSizes.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('(') + SqlText(pathsAndSizes.at(i).first) + QStringLiteral(", ")
            + SqlText(pathsAndSizes.at(i).second) + QLatin1Char(')');
    }
    sql += QStringLiteral(") AS v WHERE Path_Imagen = v.column1;");
    return sql;
}

QString knownPaths(const QStringList& paths)
{
    QString sql;
    sql.reserve(roughLength(paths));
    sql += QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros WHERE Path_Imagen IN (");
    appendQuotedList(sql, paths);
    sql += QLatin1Char(')');
    return sql;
}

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

QString orderOfPaths(const QList<QPair<QString, qint64>>& pathsAndPlaces)
{
    qsizetype length = 160;
    for (const auto& [path, place] : pathsAndPlaces)
        length += path.size() + 32;
    QString sql;
    sql.reserve(length);
    sql += QStringLiteral("UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ");
    for (qsizetype i = 0; i < pathsAndPlaces.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1Char('(') + SqlText(pathsAndPlaces.at(i).first) + QStringLiteral(", ")
            + SqlText(pathsAndPlaces.at(i).second) + QLatin1Char(')');
    }
    sql += QStringLiteral(") AS v WHERE Path_Imagen = v.column1");
    return sql;
}

QString placesInOrder()
{
    return QStringLiteral("SELECT Path_Imagen, Orden FROM IndiceFicheros ORDER BY Orden ASC, Id ASC");
}

QString closeOrderGaps()
{
    return QStringLiteral("UPDATE IndiceFicheros SET Orden = r.n FROM (SELECT Id, ROW_NUMBER() OVER (ORDER BY Orden ASC, Id ASC) - 1 "
                          "AS n FROM IndiceFicheros) AS r WHERE IndiceFicheros.Id = r.Id AND IndiceFicheros.Orden IS NOT r.n;");
}

QString marksOfEveryPhoto() { return QStringLiteral("SELECT Path_Imagen, Color, Puntos FROM IndiceFicheros"); }

QString labelOfEveryPhoto() { return QStringLiteral("SELECT Color FROM IndiceFicheros"); }

QString photos(const PhotoFilter& filter)
{
    const QString head = QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros");
    switch (filter.by) {
    case PhotoFilter::By::Stars:
        // Equal counts keep grid order among themselves.
        if (filter.starsItem == kMostStarsFirst)
            return head + QStringLiteral(" WHERE Puntos <> 0 ORDER BY Puntos DESC, Orden ASC");
        if (filter.starsItem == kFewestStarsFirst)
            return head + QStringLiteral(" WHERE Puntos <> 0 ORDER BY Puntos ASC, Orden ASC");
        return head + QStringLiteral(" WHERE Puntos=") + SqlText(filter.starsItem) + QStringLiteral(" ORDER BY Orden ASC");
    case PhotoFilter::By::Labels: {
        QStringList terms;
        for (const QString& code : filter.labels)
            terms.append(QStringLiteral("Color=") + SqlText(code));
        // No label asked for: nothing matches, rather than everything.
        if (terms.isEmpty())
            terms.append(QStringLiteral("0"));
        return head + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY Orden ASC");
    }
    case PhotoFilter::By::Everything:
        break;
    }
    return head + QStringLiteral(" ORDER BY Orden ASC");
}

QString markUnsaved() { return QStringLiteral("UPDATE InfoIndexado SET Modificacion=") + SqlText(QStringLiteral("1")); }

QString markSaved() { return QStringLiteral("UPDATE InfoIndexado SET Modificacion=") + SqlText(QStringLiteral("0")); }

QString unsavedFlag() { return QStringLiteral("SELECT Modificacion FROM InfoIndexado"); }

QString version() { return QStringLiteral("SELECT Version FROM InfoPrograma"); }

QString setVersion(const QString& version) { return QStringLiteral("UPDATE InfoPrograma SET Version=") + SqlText(version); }

QStringList shapeChecks()
{
    return {
        QStringLiteral("SELECT Id, Path_Imagen, Size, Color, Orden, Puntos FROM IndiceFicheros"),
        QStringLiteral("SELECT Modificacion FROM InfoIndexado"),
        QStringLiteral("SELECT Version FROM InfoPrograma"),
    };
}

namespace {

const QString kWithoutPath = QStringLiteral("Path_Imagen IS NULL OR Path_Imagen = ''");
const QString kRepeated = QStringLiteral("Id NOT IN (SELECT MIN(Id) FROM IndiceFicheros GROUP BY Path_Imagen)");
const QString kStarsOutOfRange = QStringLiteral("Puntos IS NULL OR Puntos NOT IN (0, 1, 2, 3, 4, 5)");

QString unknownLabel()
{
    QStringList codes{SqlText(QStringLiteral("NEGRO"))};
    for (int n = 1; n <= 7; ++n)
        codes.append(SqlText(QStringLiteral("COLOR%1").arg(n)));
    return QStringLiteral("Color IS NULL OR Color NOT IN (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString countWhere(const QString& condition)
{
    return QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros WHERE ") + condition;
}

} // namespace

QString countRowsWithoutPath() { return countWhere(kWithoutPath); }
QString deleteRowsWithoutPath() { return QStringLiteral("DELETE FROM IndiceFicheros WHERE ") + kWithoutPath; }
QString countRepeatedRows() { return countWhere(kRepeated); }
QString deleteRepeatedRows() { return QStringLiteral("DELETE FROM IndiceFicheros WHERE ") + kRepeated; }
QString countStarsOutOfRange() { return countWhere(kStarsOutOfRange); }
QString resetStarsOutOfRange()
{
    return QStringLiteral("UPDATE IndiceFicheros SET Puntos = ") + SqlText(0) + QStringLiteral(" WHERE ") + kStarsOutOfRange;
}
QString countUnknownLabels() { return countWhere(unknownLabel()); }
QString resetUnknownLabels()
{
    return QStringLiteral("UPDATE IndiceFicheros SET Color = ") + SqlText(QStringLiteral("NEGRO")) + QStringLiteral(" WHERE ")
        + unknownLabel();
}

QString rowPathsById() { return QStringLiteral("SELECT Id, Path_Imagen FROM IndiceFicheros ORDER BY Id"); }

QString projectRowsById()
{
    return QStringLiteral("SELECT Id, Path_Imagen, Size, Color, Orden, Puntos FROM IndiceFicheros ORDER BY Id");
}

QString setPathOfId(qint64 id, const QString& path)
{
    return QStringLiteral("UPDATE IndiceFicheros SET Path_Imagen=") + SqlText(path) + QStringLiteral(" WHERE Id=")
        + SqlText(id) + QLatin1Char(';');
}

QString deleteRowsById(const QList<qint64>& ids)
{
    QStringList values;
    values.reserve(ids.size());
    for (qint64 id : ids)
        values.append(SqlText(id));
    return QStringLiteral("DELETE FROM IndiceFicheros WHERE Id IN (") + values.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

} // namespace catalogue_sql
