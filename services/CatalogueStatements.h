#pragma once
// Every statement the program runs on the working catalogue (and on project
// files, which are copies of it): tables IndiceFicheros, InfoIndexado and
// InfoPrograma. Every value goes through SqlText. A change of many rows is one
// statement, so any number of photos costs one database round trip. Both
// multi-row forms cost about n log n: a CASE over the path with one branch per
// photo would be tested branch by branch for every row, some 40 ms for 2,000
// photos.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Which photos fill the grid.
struct PhotoFilter {
    enum class By { Everything, Labels, Stars };
    By by = By::Everything;
    QStringList labels; // By::Labels: the codes shown (any of them)
    // By::Stars, the star filter's items: 0..5 exactly that many stars, in
    // grid order; 6 every rated photo, most stars first; 7 fewest first.
    int starsItem = 0;

    static PhotoFilter everything() { return {}; }
    static PhotoFilter withLabels(const QStringList& codes) { return {By::Labels, codes, 0}; }
    static PhotoFilter withStars(int item) { return {By::Stars, {}, item}; }
};

namespace catalogue_sql {

// ---- Schema, in the order it is written ----
// The three tables and their one-row companions; `version` goes into InfoPrograma.
QStringList schema(const QString& version);

// ---- Rows ----
// Head of a multi-row insert; rows follow as rowValues, joined by ", ".
const QString& insertHead();
// "('path', 'size', 'color', 'orden', 'puntos')"
QString rowValues(const QString& path, qint64 size, const QString& color, qint64 orden, qint64 puntos);
// A new photo: no label, no stars, order 0 until the order is rewritten.
QString insertNewPhoto(const QString& path, qint64 size);
QString deletePath(const QString& path);
QString deletePaths(const QStringList& paths);
QString updateSize(const QString& path, qint64 size);
// The row of a renamed photo under its new path (label, stars and order stay).
QString renamePath(const QString& from, const QString& to);
// "SELECT COUNT(*) ..." of one path.
QString rowsOfPath(const QString& path);

// ---- Many rows at once (a burst of changes in the watched folder) ----
// New photos: no label, no stars, order 0 until the order is rewritten; one
// statement "INSERT ... VALUES (...), (...)".
QString insertNewPhotos(const QList<QPair<QString, qint64>>& pathsAndSizes);
// The same rows placed after every row there is, in the order listed: their
// Orden counts on from the highest one.
QString insertNewPhotosLast(const QList<QPair<QString, qint64>>& pathsAndSizes);
// "UPDATE IndiceFicheros SET Size = v.column2 FROM (VALUES ('p1', '12'), ...) AS v
//  WHERE Path_Imagen = v.column1".
QString updateSizes(const QList<QPair<QString, qint64>>& pathsAndSizes);
// The paths of the list that have a row.
QString knownPaths(const QStringList& paths);

// ---- Marks ----
// "UPDATE IndiceFicheros SET <column> = 'v' WHERE Path_Imagen IN ('p1', 'p2')",
// the paths in the order given.
QString setForPaths(const QString& column, const QStringList& paths, const QString& value);
// Each path's Orden as given:
// "UPDATE IndiceFicheros SET Orden = v.column2 FROM (VALUES ('p1', '0'), ('p2', '1')) AS v
//  WHERE Path_Imagen = v.column1".
QString orderOfPaths(const QList<QPair<QString, qint64>>& pathsAndPlaces);
// Path and Orden (as stored) of every row, in the order the grid is filled
// from (Orden, then insertion).
QString placesInOrder();
// Every row's place in that order as its Orden (0 for the first); rows
// already in their place are not written.
QString closeOrderGaps();
// Path, label and stars of every row.
QString marksOfEveryPhoto();
// The label of every row, for the colour counts.
QString labelOfEveryPhoto();
// Paths of the photos a filter lets through, in the order they are shown.
QString photos(const PhotoFilter& filter);

// ---- The unsaved flag and the program version ----
QString markUnsaved();
QString markSaved();
QString unsavedFlag();
QString version();
QString setVersion(const QString& version);

// ---- Project files ----
// Every query a project file must answer to be taken as a catalogue.
QStringList shapeChecks();
// Ids and paths of every row, by Id; the rewrite of one row's path; and the
// removal of the rows of these ids.
QString rowPathsById();
// Every column the program reads of every row, by Id (what a project gives).
QString projectRowsById();
QString setPathOfId(qint64 id, const QString& path);
QString deleteRowsById(const QList<qint64>& ids);

// ---- Rows that cannot be right (a damaged or hand-made project) ----
// Counted, then mended: rows without a path go; of a path listed twice the
// first row (lowest Id) stays; stars outside 0..5 become 0; a label that is
// none of the eight codes becomes "NEGRO".
QString countRowsWithoutPath();
QString deleteRowsWithoutPath();
QString countRepeatedRows();
QString deleteRepeatedRows();
QString countStarsOutOfRange();
QString resetStarsOutOfRange();
QString countUnknownLabels();
QString resetUnknownLabels();

} // namespace catalogue_sql
