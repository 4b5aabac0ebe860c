// Every text the program looks up has a row in every language it ships.
// The keys are read from the program's sources: a call such as
//   SQLiteTraductor_GetText(0, "MsgBox4")   or   SQLiteTraductor_GetText(6, QStringLiteral("Button1"))
// (also through a short wrapper named Texto) registers (0, "MsgBox4"). Keys built
// at run time cannot be read that way and are listed in kComputedKeys. The
// translation pass's keys come from its table.
#include "services/TraduccionVentanas.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using Key = std::pair<int, QString>;

// Keys whose text is chosen at run time.
const Key kComputedKeys[] = {
    {100, "Tip1"}, {100, "Tip2"}, {100, "Tip3"}, {100, "Tip4"}, {100, "Tip5"}, // the tip of the day
};

// Key -> the first source file that looks it up.
std::map<Key, QString> keysInSources()
{
    static const QRegularExpression call(
        QStringLiteral(R"re(\b(?:SQLiteTraductor_GetText|Texto)\s*\(\s*(\d+)\s*,\s*)re"
                       R"re((?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString|QString::fromUtf8)\s*\(\s*)?)re"
                       R"re(u?8?"([^"\\]*)")re"));
    std::map<Key, QString> keys;
    const QDir root(QStringLiteral(ORV_SOURCE_DIR));
    for (const char* folder : {"services", "mainwindow", "tools", "geotag"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();) {
                const auto match = m.next();
                keys.emplace(Key{match.captured(1).toInt(), match.captured(2)}, root.relativeFilePath(path));
            }
        }
    }
    for (const Key& k : kComputedKeys)
        keys.emplace(k, QStringLiteral("(built at run time)"));
    for (const SQLiteTraductor::FilaTraduccion& row : SQLiteTraductor::TablaTraduccion())
        keys.emplace(Key{row.form, QLatin1String(row.clave)},
                     QStringLiteral("the translation pass (") + QLatin1String(row.ventana) + QLatin1Char(')'));
    return keys;
}

// Language databases as the installation lists them in its configuration database.
QStringList shippedLanguages()
{
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((bin + QStringLiteral("/QXConfig.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ruta FROM idiomas", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << bin + QLatin1Char('/') + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Every (form, object) of a language database with a non-empty caption.
std::set<Key> textsOf(const QString& database)
{
    std::set<Key> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT form, object FROM traduccion WHERE caption <> ''", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            keys.emplace(sqlite3_column_int(st, 0),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

TEST(TextKeys, SourcesAreFound)
{
    const auto keys = keysInSources();
    // The message box's own buttons prove that the scan reads the sources.
    EXPECT_TRUE(keys.count({6, QStringLiteral("Button1")}));
    EXPECT_TRUE(keys.count({6, QStringLiteral("Button2")}));
    // and that the translation table is read.
    EXPECT_TRUE(keys.count({1, QStringLiteral("MainMenu1Sub1")}));
}

TEST(TextKeys, EveryKeyTheProgramUsesHasATextInEveryLanguage)
{
    const auto used = keysInSources();
    const QStringList languages = shippedLanguages();
    ASSERT_GE(languages.size(), 2);
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(QFile::exists(language));
        const auto texts = textsOf(language);
        for (const auto& [key, where] : used)
            EXPECT_TRUE(texts.count(key)) << "no text for (" << key.first << ", \"" << key.second.toStdString()
                                          << "\"), used in " << where.toStdString();
    }
}

TEST(TextKeys, LanguagesHoldTheSameKeys)
{
    const QStringList languages = shippedLanguages();
    ASSERT_GE(languages.size(), 2);
    const auto reference = textsOf(languages.front());
    for (const QString& language : languages.mid(1)) {
        const auto texts = textsOf(language);
        for (const Key& k : reference)
            EXPECT_TRUE(texts.count(k)) << language.toStdString() << " lacks (" << k.first << ", \""
                                        << k.second.toStdString() << "\")";
        for (const Key& k : texts)
            EXPECT_TRUE(reference.count(k)) << languages.front().toStdString() << " lacks (" << k.first << ", \""
                                            << k.second.toStdString() << "\")";
    }
}

} // namespace
