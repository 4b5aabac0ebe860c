/*
 * Keeps each catalogued photo's label and stars in a hash keyed by path. reloadAll refills it from
 * one query over the catalogue, all or nothing. setColor and setPuntos change only paths already
 * held, so they never add rows that the catalogue lacks.
 */
#include "services/CatalogMarks.h"

#include "services/CatalogueStatements.h"
#include "services/SQLiteRows.h"

bool CatalogMarks::reloadAll(const QString& catalogPath, QString* error)
{
    marks_.clear();
    sqlite_rows::Database db(catalogPath, sqlite_rows::Database::Access::ReadOnly);
    // Column 0 is the path, 1 the colour and 2 the stars; a blank or all-space colour keeps the
    // default "NEGRO", and a repeated path keeps its last row.
    const bool ok = db.forEachRow(catalogue_sql::marksOfEveryPhoto(), [this](const sqlite_rows::Row& row) {
        PhotoMarks marks;
        const QString color = row.text(1).trimmed();
        if (!color.isEmpty())
            marks.color = color;
        // Stars outside 0..5 (a hand-edited or damaged catalogue) show as none.
        const qint64 puntos = row.integer(2);
        marks.puntos = (puntos >= 0 && puntos <= 5) ? int(puntos) : 0;
        marks_.insert(row.text(0), marks);
    });
    // Rows read before a failure are dropped, so a partial copy is never kept.
    if (!ok) {
        marks_.clear();
        if (error)
            *error = db.error();
    }
    return ok;
}

// value() gives a default-built PhotoMarks for an unknown path.
PhotoMarks CatalogMarks::get(const QString& path) const { return marks_.value(path); }

// A path without a row gets no marks: the statement changed no row for it either.
void CatalogMarks::setColor(const QStringList& paths, const QString& color)
{
    for (const QString& path : paths)
        if (auto it = marks_.find(path); it != marks_.end())
            it->color = color;
}

void CatalogMarks::setPuntos(const QStringList& paths, int puntos)
{
    for (const QString& path : paths)
        if (auto it = marks_.find(path); it != marks_.end())
            it->puntos = puntos;
}

void CatalogMarks::remove(const QString& path) { marks_.remove(path); }

// A path already present has its marks replaced.
void CatalogMarks::insert(const QString& path, PhotoMarks marks) { marks_.insert(path, std::move(marks)); }
