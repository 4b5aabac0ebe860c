#include "mainwindow/CatalogMarks.h"

#include <sqlite3.h>

namespace {
QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

bool CatalogMarks::reloadAll(const QString& catalogPath)
{
    marks_.clear();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT Path_Imagen, Color, Puntos FROM IndiceFicheros", -1, &st, nullptr)
              == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        PhotoMarks marks;
        const QString color = columnText(st, 1).trimmed();
        if (!color.isEmpty())
            marks.color = color;
        // Stars outside 0..5 (a hand-edited or damaged catalogue) show as none.
        const int puntos = sqlite3_column_int(st, 2);
        marks.puntos = (puntos >= 0 && puntos <= 5) ? puntos : 0;
        marks_.insert(columnText(st, 0), marks);
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!ok)
        marks_.clear();
    return ok;
}

PhotoMarks CatalogMarks::get(const QString& path) const { return marks_.value(path); }

void CatalogMarks::setColor(const QStringList& paths, const QString& color)
{
    for (const QString& path : paths)
        marks_[path].color = color;
}

void CatalogMarks::setPuntos(const QStringList& paths, int puntos)
{
    for (const QString& path : paths)
        marks_[path].puntos = puntos;
}

void CatalogMarks::remove(const QString& path) { marks_.remove(path); }

void CatalogMarks::insert(const QString& path, PhotoMarks marks) { marks_.insert(path, std::move(marks)); }
