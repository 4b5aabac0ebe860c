#include "mainwindow/ProjectFile.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

QString errorOf(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

// Column 0 of the first row; false when the statement fails.
bool firstValue(sqlite3* db, const char* sql, QString* value)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        *value = text ? QString::fromUtf8(text) : QString();
    } else {
        value->clear();
    }
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool compiles(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

} // namespace

QString ConExtensionQxp(const QString& name)
{
    // The extension is what follows the last dot of the file name itself.
    const QString fileName = QFileInfo(name).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && fileName.mid(dot).toUpper() == QLatin1String(".QXP"))
        return name;
    return name + QStringLiteral(".qxp");
}

QString CarpetaDeFoto(const QString& photoPath)
{
    const qsizetype slash = photoPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : photoPath.left(slash);
}

ProjectFileInfo ReadProjectFile(const QString& path)
{
    ProjectFileInfo info;
    if (!QFileInfo(path).isFile()) {
        info.problem = QStringLiteral("no es un fichero");
        return info;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        info.problem = errorOf(db);
        sqlite3_close(db);
        return info;
    }
    sqlite3_busy_timeout(db, 2000);

    QString check;
    if (!firstValue(db, "PRAGMA quick_check", &check) || check != QLatin1String("ok")) {
        info.problem = check.isEmpty() ? errorOf(db) : check;
    } else if (!compiles(db, "SELECT Id, Path_Imagen, Size, Color, Orden, Puntos FROM IndiceFicheros")
               || !compiles(db, "SELECT Modificacion FROM InfoIndexado")
               || !compiles(db, "SELECT Version FROM InfoPrograma")) {
        info.problem = errorOf(db);
    } else {
        QString rows;
        if (!firstValue(db, "SELECT Path_Imagen FROM IndiceFicheros ORDER BY Id LIMIT 1", &info.firstPath)
            || !firstValue(db, "SELECT COUNT(*) FROM IndiceFicheros", &rows)) {
            info.problem = errorOf(db);
        } else {
            info.rows = rows.toLongLong();
            info.valid = true;
        }
    }
    sqlite3_close(db);
    return info;
}
