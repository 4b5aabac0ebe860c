// The settings store over a copy of the settings database as installed:
// typed reads that fall back on anything missing or damaged, writes that never
// create the file, and the label colours held in memory with their notice.
#include "services/SQLiteRows.h"
#include "services/SettingsStore.h"
#include "tests/support/installed_config.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(testing_support::builtConfigDatabase(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QObject::connect(&store, &SettingsStore::labelColoursChanged, [this] { ++colourNotices; });
        QObject::connect(&store, &SettingsStore::labelColoursSettled, [this] { ++settledNotices; });
    }

    // Stores a raw value, as a damaged or hand-edited file may hold it.
    void storeRaw(const QString& column, const QString& value)
    {
        QString error;
        QString quoted = value;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        ASSERT_TRUE(sqlite_rows::execFile(file, QStringLiteral("UPDATE configuracion SET %1='%2'").arg(column, quoted), &error))
            << error.toStdString();
    }

    QString raw(const QString& query)
    {
        sqlite_rows::Database db(file, sqlite_rows::Database::Access::ReadOnly);
        QString value;
        EXPECT_TRUE(db.firstText(query, &value)) << db.error().toStdString();
        return value;
    }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("QXConfig.db"));
    SettingsStore store{file};
    int colourNotices = 0;
    int settledNotices = 0; // loads and saves, which the windows' swatches follow
};

TEST(SettingsPath, TheDefaultIsTheDataFolderFile)
{
    EXPECT_TRUE(SettingsStore::defaultPath().endsWith(QStringLiteral("/QX64/QXConfig.db")));
    EXPECT_EQ(SettingsStore().path(), SettingsStore::defaultPath());
}

// ---- Whole numbers: anything but digits within the range falls back ----

struct IntegerCase {
    const char* name;
    QString stored;
    int expected;   // with min 1, max 6, fallback 2
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class SettingsInteger : public Settings, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(SettingsInteger, FallsBackUnlessADecimalNumberInRange)
{
    storeRaw(QStringLiteral("display_size"), GetParam().stored);
    EXPECT_EQ(store.integer(QStringLiteral("display_size"), 2, 1, 6), GetParam().expected);
    const bool fallsBack = GetParam().expected == 2 && GetParam().stored != QLatin1String("2");
    EXPECT_EQ(store.integer(QStringLiteral("display_size"), 1, 6).has_value(), !fallsBack);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsInteger,
    ::testing::Values(IntegerCase{"Five", QStringLiteral("5"), 5}, IntegerCase{"Lowest", QStringLiteral("1"), 1},
                      IntegerCase{"Highest", QStringLiteral("6"), 6}, IntegerCase{"StoredFallback", QStringLiteral("2"), 2},
                      IntegerCase{"LeadingZero", QStringLiteral("04"), 4}, IntegerCase{"BelowRange", QStringLiteral("0"), 2},
                      IntegerCase{"AboveRange", QStringLiteral("7"), 2}, IntegerCase{"Letters", QStringLiteral("abc"), 2},
                      IntegerCase{"FailedRead", QStringLiteral("FALLO!"), 2}, IntegerCase{"Empty", QStringLiteral(""), 2},
                      IntegerCase{"LeadingBlank", QStringLiteral(" 3"), 2},
                      IntegerCase{"TrailingBlank", QStringLiteral("3 "), 2}, IntegerCase{"Negative", QStringLiteral("-1"), 2},
                      IntegerCase{"Plus", QStringLiteral("+3"), 2}, IntegerCase{"Decimal", QStringLiteral("2.5"), 2},
                      IntegerCase{"TooLong", QStringLiteral("99999999999"), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, WholeRangeReadsTakeAnyNumberButNotDamage)
{
    storeRaw(QStringLiteral("ventana_info"), QStringLiteral("0"));
    EXPECT_EQ(store.integer(QStringLiteral("ventana_info"), 1, INT_MIN, INT_MAX), 0);
    storeRaw(QStringLiteral("ventana_info"), QStringLiteral("FALLO!"));
    EXPECT_EQ(store.integer(QStringLiteral("ventana_info"), 1, INT_MIN, INT_MAX), 1);
}

// ---- Reads that cannot be made fall back, and nothing is created ----

TEST_F(Settings, MissingColumnRowOrFileFallBack)
{
    EXPECT_EQ(store.text(QStringLiteral("no_such_column")), std::nullopt);
    EXPECT_EQ(store.text(QStringLiteral("no_such_column"), QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(store.integer(QStringLiteral("no_such_column"), 3, 1, 6), 3);
    // A name that is no plain column name never reaches a statement.
    EXPECT_EQ(store.text(QStringLiteral("display_size FROM configuracion; --")), std::nullopt);
    EXPECT_EQ(store.setText(QStringLiteral("display_size='1'; DROP TABLE idiomas; --"), QStringLiteral("x")).error,
              DbError::Rejected);
    EXPECT_EQ(raw(QStringLiteral("SELECT COUNT(*) FROM idiomas")).toInt() > 0, true);

    QString error;
    ASSERT_TRUE(sqlite_rows::execFile(file, QStringLiteral("DELETE FROM configuracion"), &error));
    EXPECT_EQ(store.text(QStringLiteral("display_size")), std::nullopt); // no row is no value

    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(store.integer(QStringLiteral("display_size"), 2, 1, 6), 2);
    EXPECT_EQ(store.text(QStringLiteral("ultimo_directorio"), QString()), QString());
    EXPECT_EQ(store.setText(QStringLiteral("ultimo_directorio"), QStringLiteral("/x")).error, DbError::Missing);
    EXPECT_EQ(store.loadLabelColours().error, DbError::Missing);
    EXPECT_EQ(store.recentProject(1), QString());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(Settings, TextsAreWrittenAndReadAsTyped)
{
    const QString folder = QStringLiteral("/home/ana/Fotos de O'Brien/Boda 2024");
    ASSERT_TRUE(store.setText(QStringLiteral("ultimo_directorio"), folder));
    EXPECT_EQ(store.text(QStringLiteral("ultimo_directorio")), folder);
    ASSERT_TRUE(store.setInteger(QStringLiteral("histograma"), 3));
    EXPECT_EQ(raw(QStringLiteral("SELECT histograma FROM configuracion")), QStringLiteral("3"));
    EXPECT_EQ(store.integer(QStringLiteral("histograma"), 0, 0, 4), 3);
}

// ---- Label colours ----

TEST_F(Settings, LabelColoursAreLoadedHeldAndSavedOnlyWhenTheyAreColours)
{
    ASSERT_TRUE(sqlite_rows::execFile(file,
                                      QStringLiteral("UPDATE colores SET hex_color='#102030' WHERE nombre_color='COLOR1';"
                                                     "UPDATE colores SET hex_color='rojo' WHERE nombre_color='COLOR2';"
                                                     "DELETE FROM colores WHERE nombre_color='COLOR7';"),
                                      nullptr));
    ASSERT_TRUE(store.loadLabelColours());
    EXPECT_EQ(colourNotices, 1);
    EXPECT_EQ(settledNotices, 1);
    EXPECT_EQ(store.labelHex(1), QStringLiteral("#102030"));
    EXPECT_EQ(store.labelColorOf(QStringLiteral("COLOR1")), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(store.labelHex(2), QStringLiteral("rojo"));
    EXPECT_EQ(store.labelColor(2), QColor(0, 0, 0)); // no colour: black
    EXPECT_EQ(store.labelHex(7), QString());         // no row
    for (const QString& code : {QStringLiteral("NEGRO"), QStringLiteral("COLOR8"), QStringLiteral("color1"), QString()})
        EXPECT_EQ(store.labelColorOf(code), std::nullopt) << code.toStdString();
    EXPECT_EQ(store.labelHex(0), QString());
    EXPECT_EQ(store.labelHex(8), QString());

    // A pick is held at once and told, but not saved.
    store.setLabelColor(3, QColor(0x1A, 0x2B, 0x3C));
    EXPECT_EQ(colourNotices, 2);
    EXPECT_EQ(store.labelHex(3), QStringLiteral("#1a2b3c"));
    EXPECT_NE(raw(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR3'")), QStringLiteral("#1a2b3c"));
    store.setLabelColor(0, Qt::red);
    store.setLabelColor(8, Qt::red);
    store.setLabelColor(4, QColor());
    EXPECT_EQ(colourNotices, 2); // nothing held, nothing told
    EXPECT_EQ(settledNotices, 1); // a pick is not settled

    // Saving writes the colours, never the unreadable texts.
    ASSERT_TRUE(sqlite_rows::execFile(file, QStringLiteral("UPDATE colores SET hex_color='#222222' WHERE nombre_color='COLOR2'"), nullptr));
    EXPECT_TRUE(store.saveLabelColours().empty());
    EXPECT_EQ(settledNotices, 2);
    EXPECT_EQ(colourNotices, 2);
    EXPECT_EQ(raw(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR3'")), QStringLiteral("#1a2b3c"));
    EXPECT_EQ(raw(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color='COLOR2'")), QStringLiteral("#222222"));
    EXPECT_EQ(raw(QStringLiteral("SELECT COUNT(*) FROM colores")), QStringLiteral("6"));
}

TEST_F(Settings, EachColourThatCannotBeSavedIsReturned)
{
    ASSERT_TRUE(store.loadLabelColours());
    ASSERT_TRUE(sqlite_rows::execFile(
        file, QStringLiteral("CREATE TRIGGER no_colours BEFORE UPDATE ON colores BEGIN SELECT RAISE(ABORT, 'read only'); END"), nullptr));
    const std::vector<DbResult> failed = store.saveLabelColours();
    // The windows show the colours the store holds, saved or not.
    EXPECT_EQ(settledNotices, 2);
    ASSERT_EQ(failed.size(), 7u);
    for (const DbResult& r : failed) {
        EXPECT_EQ(r.error, DbError::Failed);
        EXPECT_TRUE(r.message.contains(QStringLiteral("read only")));
    }
}

TEST(SettingsColourText, OnlyHashAndSixHexadecimalDigits)
{
    for (const char* good : {"#000000", "#a0B1c2", "#FFFFFF"})
        EXPECT_TRUE(SettingsStore::isColourText(QLatin1String(good))) << good;
    for (const char* bad : {"", "000000", "#12", "#1234567", "#12345g", "FALLO!", " #123456", "#123456 "})
        EXPECT_FALSE(SettingsStore::isColourText(QLatin1String(bad))) << bad;
}

} // namespace
