#pragma once
// The statements that change rows of the working catalogue. Every value goes
// through SqlText; a change of many rows is one statement, so any number of
// photos costs one database round trip. Both multi-row forms cost about
// n log n: a CASE over the path with one branch per photo would be tested
// branch by branch for every row, some 40 ms for 2,000 photos.
#include <QString>
#include <QStringList>

namespace catalog_sql {

// "UPDATE IndiceFicheros SET <column> = 'v' WHERE Path_Imagen IN ('p1', 'p2')",
// the paths in the order given.
QString setForPaths(const QString& column, const QStringList& paths, const QString& value);
// Every path's position in the list as its Orden (0 for the first):
// "UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ('p1', '0'), ('p2', '1')) AS v
//  WHERE Path_Imagen = v.column1".
QString orderOfPaths(const QStringList& paths);

QString deletePath(const QString& path);
QString deletePaths(const QStringList& paths);
// A new photo: no label, no stars, order 0 until the order is rewritten.
QString insertNewPhoto(const QString& path, qint64 size);
QString updateSize(const QString& path, qint64 size);
// The catalogue's unsaved-changes flag, set / cleared.
QString markUnsaved();
QString markSaved();

// Paths of every row, in the order the grid is filled from (Orden, then
// insertion). False, and nothing in paths, when the catalogue cannot be read.
bool readPathsInOrder(const QString& catalogPath, QStringList* paths);

} // namespace catalog_sql
