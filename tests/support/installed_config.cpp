#include "tests/support/installed_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sqlite3.h>

namespace testing_support {

QString builtConfigDatabase()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QXConfig.db");
}

QString installFreshConfig()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QX64");
    const QString target = folder + QStringLiteral("/QXConfig.db");
    if (!QDir().mkpath(folder))
        return {};
    QFile::remove(target);
    if (!QFile::copy(builtConfigDatabase(), target))
        return {};
    // The build's copy may be read-only; the installed one is the user's to change.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

void PrintTo(const Idioma& i, std::ostream* os)
{
    *os << "{" << i.id.toStdString() << ", " << i.idioma.toStdString() << ", " << i.activo.toStdString() << "}";
}

std::vector<Idioma> languageRows(const QString& config)
{
    std::vector<Idioma> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(config.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, idioma, activo FROM idiomas", -1, &st, nullptr);
        auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({text(0), text(1), text(2)});
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace testing_support
