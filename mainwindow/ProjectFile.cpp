#include "mainwindow/ProjectFile.h"

#include "services/SQLiteRows.h"

#include <QFileInfo>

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
    sqlite_rows::Database db(path, sqlite_rows::Database::Access::ReadOnly);
    if (!db.isOpen()) {
        info.problem = db.error();
        return info;
    }

    QString check;
    if (!db.firstText(QStringLiteral("PRAGMA quick_check"), &check) || check != QLatin1String("ok")) {
        info.problem = check.isEmpty() ? db.error() : check;
    } else if (!db.compiles(QStringLiteral("SELECT Id, Path_Imagen, Size, Color, Orden, Puntos FROM IndiceFicheros"))
               || !db.compiles(QStringLiteral("SELECT Modificacion FROM InfoIndexado"))
               || !db.compiles(QStringLiteral("SELECT Version FROM InfoPrograma"))) {
        info.problem = db.error();
    } else {
        QString rows;
        if (!db.firstText(QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros ORDER BY Id LIMIT 1"), &info.firstPath)
            || !db.firstText(QStringLiteral("SELECT COUNT(*) FROM IndiceFicheros"), &rows)) {
            info.problem = db.error();
        } else {
            info.rows = rows.toLongLong();
            info.valid = true;
        }
    }
    return info;
}
