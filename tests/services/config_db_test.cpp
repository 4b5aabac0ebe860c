// The settings database as the build installs it: its tables, columns and first
// rows, and every statement the program runs on it.
#include "services/ProcesosImagen.h"
#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using SQLiteControl::SQLite_Exec;
using SQLiteControl::SQLite_Query;
using testing_support::ScriptedDialogs;

// Every row of a statement, every column as text (NULL as a null QString).
QList<QStringList> rows(const QString& file, const QString& statement)
{
    // The file is opened read-only, so a writing statement fails here and cannot change the
    // database under test. Only the first statement in the text is prepared, because the tail is
    // ignored. An open or prepare failure is recorded as a test failure and gives an empty list.
    QList<QStringList> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << statement.toStdString() << ": " << sqlite3_errmsg(db);
    } else {
        // The loop stops at the first result other than a row, so a step error simply ends the
        // rows without a failure.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Numeric values come back in their text form, so an integer 0 reads as "0".
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            out << row;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Yields the first column of each row. row.value(0) gives a null QString for a row with no
// columns.
QStringList column(const QString& file, const QString& statement)
{
    QStringList out;
    for (const QStringList& row : rows(file, statement))
        out << row.value(0);
    return out;
}

// --- shape of the database as built -------------------------------------------

class BuiltConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion in SetUp stops the test, so no test body runs without the built file.
        db = testing_support::builtConfigDatabase();
        ASSERT_TRUE(QFileInfo(db).isFile()) << "missing " << db.toStdString();
    }
    QString db;
};

TEST_F(BuiltConfig, HasExactlyTheSettingsTablesAndColumns)
{
    // The comparison below uses exact set equality, so an extra table or column fails as surely as
    // a missing one.
    const QMap<QString, QSet<QString>> expected = {
        {QStringLiteral("configuracion"),
         {QStringLiteral("primera_ejecucion"), QStringLiteral("display_size"), QStringLiteral("ventana_info"),
          QStringLiteral("ventana_archivos"), QStringLiteral("path_form32_exe"), QStringLiteral("histograma"),
          QStringLiteral("ultimo_directorio"), QStringLiteral("mapa_teselas_roadmap"),
          QStringLiteral("mapa_atribucion_roadmap"), QStringLiteral("mapa_teselas_satellite"),
          QStringLiteral("mapa_atribucion_satellite"), QStringLiteral("mapa_teselas_hybrid"),
          QStringLiteral("mapa_atribucion_hybrid"), QStringLiteral("mapa_teselas_terrain"),
          QStringLiteral("mapa_atribucion_terrain"), QStringLiteral("mapa_geocodificador"), QStringLiteral("mapa_sin_red")}},
        {QStringLiteral("colores"), {QStringLiteral("id"), QStringLiteral("nombre_color"), QStringLiteral("hex_color")}},
        {QStringLiteral("idiomas"),
         {QStringLiteral("id"), QStringLiteral("idioma"), QStringLiteral("activo"), QStringLiteral("ruta")}},
        {QStringLiteral("ultimos_proyectos"), {QStringLiteral("id"), QStringLiteral("path")}},
        {QStringLiteral("carpetas_favoritas"),
         {QStringLiteral("id"), QStringLiteral("orden"), QStringLiteral("carpeta_alias"),
          QStringLiteral("carpeta_path")}},
    };
    QSet<QString> tables;
    for (const QString& t :
         column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")))
        tables << t.toLower();
    EXPECT_EQ(tables, QSet<QString>(expected.keyBegin(), expected.keyEnd()));

    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QSet<QString> columns;
        for (const QStringList& info : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(it.key())))
            columns << info.at(1).toLower();
        EXPECT_EQ(columns, it.value()) << it.key().toStdString();
    }
}

TEST_F(BuiltConfig, KeyColumnsHaveTheNeededTypes)
{
    // Recent projects are looked up by ids 1 to 5 that SQLite assigns.
    const auto recent = rows(db, QStringLiteral("PRAGMA table_info(ultimos_proyectos)"));
    // Stays false if the table has no id column. INTEGER together with a primary-key flag of 1
    // makes id the rowid alias, so inserts into the empty table get ids 1, 2, 3 and so on.
    bool idIsKey = false;
    for (const QStringList& c : recent)
        if (c.at(1).toLower() == QLatin1String("id"))
            idIsKey = c.at(2).toUpper() == QLatin1String("INTEGER") && c.at(5) == QLatin1String("1");
    EXPECT_TRUE(idIsKey);
    // Favourites sort numerically by their order.
    for (const QStringList& c : rows(db, QStringLiteral("PRAGMA table_info(carpetas_favoritas)")))
        if (c.at(1).toLower() == QLatin1String("orden")) {
            EXPECT_EQ(c.at(2).toUpper(), QStringLiteral("INTEGER"));
        }
}

TEST_F(BuiltConfig, HoldsTheFirstRunDefaults)
{
    const auto settings = rows(db, QStringLiteral("SELECT primera_ejecucion, display_size, ventana_info, "
                                                  "ventana_archivos, path_form32_exe, histograma, ultimo_directorio "
                                                  "FROM configuracion"));
    // Every setting lives in exactly one row. The program's updates have no WHERE clause and rely
    // on this.
    ASSERT_EQ(settings.size(), 1);
    const QStringList& s = settings.first();
    EXPECT_EQ(s.at(0), QStringLiteral("0")); // the language choice shows at the first start
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-6]$")).match(s.at(1)).hasMatch()) << s.at(1).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[01]$")).match(s.at(2)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[01]$")).match(s.at(3)).hasMatch());
    // isEmpty holds for both NULL and '', so either one passes.
    EXPECT_TRUE(s.at(4).isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-4]$")).match(s.at(5)).hasMatch());
    EXPECT_TRUE(s.at(6).isEmpty());

    // ORDER BY on the text name matches COLOR1 to COLOR7 in numeric order only because each suffix
    // is one digit.
    const auto colours = rows(db, QStringLiteral("SELECT nombre_color, hex_color FROM colores ORDER BY nombre_color"));
    ASSERT_EQ(colours.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(colours[i].at(0), QStringLiteral("COLOR%1").arg(i + 1));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-Fa-f]{6}$")).match(colours[i].at(1)).hasMatch())
            << colours[i].at(1).toStdString();
    }

    EXPECT_TRUE(rows(db, QStringLiteral("SELECT * FROM ultimos_proyectos")).isEmpty());
    EXPECT_TRUE(rows(db, QStringLiteral("SELECT * FROM carpetas_favoritas")).isEmpty());
}

TEST_F(BuiltConfig, LanguagesAreNumberedInListOrderWithOneActiveInstalledDatabase)
{
    // The lists show "SELECT idioma FROM idiomas" in row order; the chosen position is the id.
    const QStringList names = column(db, QStringLiteral("SELECT idioma FROM idiomas"));
    // Both queries run without ORDER BY, and the test expects them to return the rows in the same
    // order. It also expects ids to count from 0 in that order.
    const auto languages = rows(db, QStringLiteral("SELECT id, idioma, activo, ruta FROM idiomas"));
    ASSERT_FALSE(languages.isEmpty());
    int active = 0;
    for (int i = 0; i < languages.size(); ++i) {
        const QStringList& l = languages[i];
        EXPECT_EQ(l.at(0), QString::number(i));
        EXPECT_EQ(l.at(1), names.at(i));
        EXPECT_TRUE(l.at(2) == QLatin1String("0") || l.at(2) == QLatin1String("1"));
        active += l.at(2) == QLatin1String("1");
        // Each language database is installed beside the program and holds the texts.
        const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + l.at(3);
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        // The query expects a traduccion table with at least one row in each language file.
        EXPECT_FALSE(rows(file, QStringLiteral("SELECT form, object, caption FROM traduccion LIMIT 1")).isEmpty());
    }
    EXPECT_EQ(active, 1);
}

// --- every statement the program runs, on an installed copy ----------------------

class InstalledConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must land where the program reads it, in its executable directory. Clearing the
        // dialogs means TearDown sees only messages from this test.
        db = testing_support::installFreshConfig();
        ASSERT_FALSE(db.isEmpty());
        ASSERT_EQ(db, ProcesosImagen::Dame_ExePath() + QStringLiteral("QXConfig.db"));
        ScriptedDialogs::instance().clear();
    }
    // A test that expects a database error must clear the dialogs before it ends, or this check
    // fails.
    void TearDown() override
    {
        // Every statement ran without a database message.
        EXPECT_EQ(ScriptedDialogs::instance().texts(), QStringList());
    }

    void exec(const QString& statement) { EXPECT_TRUE(SQLite_Exec(db, statement)) << statement.toStdString(); }
    QString query(const QString& statement)
    {
        const QString result = SQLite_Query(db, statement);
        // kFallo marks a failed query. It differs from an empty result, which a missing row or a
        // NULL value produces.
        EXPECT_NE(result, SQLiteControl::kFallo) << statement.toStdString();
        return result;
    }

    QString db;
};

TEST_F(InstalledConfig, SettingsAreReadOneByOneAndWrittenAtClose)
{
    const char* numeric[] = {"display_size", "ventana_info", "ventana_archivos", "histograma"};
    for (const char* c : numeric) {
        bool ok = false;
        // Values come back as text, so toInt only confirms that they parse as numbers.
        query(QStringLiteral("SELECT %1 FROM configuracion").arg(QLatin1String(c))).toInt(&ok);
        EXPECT_TRUE(ok) << c;
    }
    EXPECT_EQ(query(QStringLiteral("SELECT primera_ejecucion FROM configuracion")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT path_form32_exe FROM configuracion")), QString());
    EXPECT_EQ(query(QStringLiteral("SELECT ultimo_directorio FROM configuracion")), QString());

    exec(QStringLiteral("UPDATE configuracion SET primera_ejecucion='1'"));
    EXPECT_EQ(query(QStringLiteral("SELECT primera_ejecucion FROM configuracion")), QStringLiteral("1"));
    for (int size = 1; size <= 6; ++size) {
        // SqlText turns the number into a quoted literal, and the value reads back as the same
        // digits.
        exec(QStringLiteral("UPDATE configuracion SET display_size=") + SqlText(QString::number(size)));
        EXPECT_EQ(query(QStringLiteral("SELECT display_size FROM configuracion")), QString::number(size));
    }
    for (const char* panel : {"ventana_info", "ventana_archivos"})
        for (const char* shown : {"0", "1"}) {
            exec(QStringLiteral("UPDATE configuracion SET %1=").arg(QLatin1String(panel)) + SqlText(QLatin1String(shown)));
            EXPECT_EQ(query(QStringLiteral("SELECT %1 FROM configuracion").arg(QLatin1String(panel))),
                      QLatin1String(shown));
        }
    for (int tab = 0; tab <= 4; ++tab) {
        exec(QStringLiteral("UPDATE configuracion SET histograma=") + SqlText(QString::number(tab)));
        EXPECT_EQ(query(QStringLiteral("SELECT histograma FROM configuracion")), QString::number(tab));
    }
    // Paths with quotes and non-ASCII letters are stored as typed.
    const QString program = QStringLiteral("/opt/O'Neil's tools/import ñ.sh");
    // The upper-case column name works because SQLite matches column names without regard to case.
    exec(QStringLiteral("UPDATE configuracion SET PATH_FORM32_EXE=") + SqlText(program));
    EXPECT_EQ(query(QStringLiteral("SELECT path_form32_exe FROM configuracion")), program);
    const QString folder = QStringLiteral("/home/ana/Fotos de l'été");
    exec(QStringLiteral("UPDATE configuracion SET ultimo_directorio=") + SqlText(folder));
    EXPECT_EQ(query(QStringLiteral("SELECT ultimo_directorio FROM configuracion")), folder);
    // Updates without a WHERE clause must rewrite the single row, never add rows.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM configuracion")).size(), 1);
}

TEST_F(InstalledConfig, LabelColoursAreReadAndWrittenPerColour)
{
    for (int n = 1; n <= 7; ++n) {
        const QString name = QStringLiteral("COLOR%1").arg(n);
        const QString before = query(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color=") + SqlText(name));
        EXPECT_TRUE(before.startsWith(QLatin1Char('#')));
        // The two-digit multiple of 11 is repeated three times: n=3 gives 33 and so "#333333", and
        // n=7 gives "#777777".
        const QString picked = QStringLiteral("#%1%1%1").arg(n * 11, 2, 10, QLatin1Char('0'));
        // The mixed-case table and column names match because SQLite ignores case in them.
        exec(QStringLiteral("UPDATE Colores SET hex_color=") + SqlText(picked) + QStringLiteral(" WHERE Nombre_Color=")
             + SqlText(name));
        EXPECT_EQ(query(QStringLiteral("SELECT hex_color FROM colores WHERE nombre_color=") + SqlText(name)), picked);
    }
}

TEST_F(InstalledConfig, PickingALanguageMovesTheActiveRow)
{
    const QStringList names = column(db, QStringLiteral("SELECT idioma FROM idiomas"));
    ASSERT_GE(names.size(), 2) << "expects at least two installed languages";
    const QString firstRuta = query(QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"));
    EXPECT_FALSE(firstRuta.isEmpty());

    // Because ids equal list positions, the id of the last language is names.size() - 1.
    const int chosen = int(names.size()) - 1;
    // Clearing every row first leaves exactly one active language after the next update.
    exec(QStringLiteral("UPDATE idiomas SET activo='0'"));
    exec(QStringLiteral("UPDATE idiomas SET activo='1' WHERE id=") + SqlText(QString::number(chosen)));
    exec(QStringLiteral("UPDATE configuracion SET primera_ejecucion='1'"));

    EXPECT_EQ(column(db, QStringLiteral("SELECT idioma FROM idiomas WHERE activo='1'")), QStringList{names.at(chosen)});
    const QString ruta = query(QStringLiteral("SELECT ruta FROM idiomas WHERE activo='1'"));
    // This holds only if the last language is not the one installed as active.
    EXPECT_NE(ruta, firstRuta);
    EXPECT_TRUE(QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + ruta).isFile());
}

TEST_F(InstalledConfig, RecentProjectsFillToFiveThenAreRewrittenInPlace)
{
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos")), QStringLiteral("0"));
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths << QStringLiteral("/home/ana/proyectos/boda d'Anna %1.qxp").arg(i);
        // No id is given, so on the fresh table SQLite assigns ids 1 to 5 in insert order. The
        // lookups by id below depend on that.
        exec(QStringLiteral("INSERT INTO ultimos_proyectos (path) VALUES (") + SqlText(paths.last())
             + QStringLiteral(")"));
    }
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos")), QStringLiteral("5"));
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(query(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE id=") + SqlText(QString::number(id))),
                  paths.at(id - 1));
    EXPECT_EQ(query(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE path=") + SqlText(paths.at(2))),
              paths.at(2));
    // A path that is not listed gives an empty result, not kFallo.
    EXPECT_EQ(query(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE path=")
                    + SqlText(QStringLiteral("/no/listado.qxp"))),
              QString());

    // A sixth project: every row moves down one, the oldest drops out.
    const QString sixth = QStringLiteral("/home/ana/proyectos/'sexto'.qxp");
    // The new project takes id 1, the old entries 1 to 4 move to ids 2 to 5, and the old fifth
    // drops out. The rows are rewritten in place, so the ids stay 1 to 5 and the count stays 5.
    const QStringList shifted{sixth, paths.at(0), paths.at(1), paths.at(2), paths.at(3)};
    for (int id = 1; id <= 5; ++id)
        exec(QStringLiteral("UPDATE ultimos_proyectos SET path = ") + SqlText(shifted.at(id - 1))
             + QStringLiteral(" WHERE id=") + SqlText(QString::number(id)));
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos")), QStringLiteral("5"));
    EXPECT_EQ(column(db, QStringLiteral("SELECT path FROM ultimos_proyectos ORDER BY id")), shifted);
}

TEST_F(InstalledConfig, FavouritesAreAddedOpenedReorderedAndRemoved)
{
    // The third alias is SQL text. SqlText must keep it as plain data, which the count of colour
    // rows below confirms.
    const QStringList aliases{QStringLiteral("Bodas"), QStringLiteral("L'Oréal 2024"), QStringLiteral("x'); DROP TABLE colores; --")};
    const QStringList folders{QStringLiteral("/fotos/bodas"), QStringLiteral("/fotos/l'oréal"), QStringLiteral("/fotos/x")};
    for (int i = 0; i < aliases.size(); ++i)
        exec(QStringLiteral("INSERT INTO carpetas_favoritas (ORDEN, CARPETA_ALIAS, CARPETA_PATH) VALUES (")
             + SqlText(QString::number(i + 1)) + QStringLiteral(", ") + SqlText(aliases.at(i)) + QStringLiteral(", ")
             + SqlText(folders.at(i)) + QStringLiteral(")"));
    EXPECT_EQ(column(db, QStringLiteral("SELECT carpeta_alias FROM carpetas_favoritas ORDER BY orden")), aliases);
    for (int i = 0; i < aliases.size(); ++i)
        EXPECT_EQ(query(QStringLiteral("SELECT carpeta_path FROM carpetas_favoritas WHERE carpeta_alias = ")
                        + SqlText(aliases.at(i))),
                  folders.at(i));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM colores")).size(), 7);

    // Reordering renumbers every entry in one statement; "10" sorts after "9".
    const QStringList order{aliases.at(2), aliases.at(0), aliases.at(1)};
    const QStringList positions{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")};
    // The statement built here maps each alias to its new position, for example the third alias to
    // '9' and "Bodas" to '10'.
    QString reorder = QStringLiteral("UPDATE Carpetas_Favoritas SET Orden = CASE Carpeta_Alias ");
    QStringList quoted;
    for (int i = 0; i < order.size(); ++i) {
        reorder += QStringLiteral(" WHEN ") + SqlText(order.at(i)) + QStringLiteral(" THEN ") + SqlText(positions.at(i));
        quoted << SqlText(order.at(i));
    }
    // A CASE without ELSE gives NULL for any alias it does not name. The IN list keeps rows
    // outside the reorder from losing their position.
    reorder += QStringLiteral(" END WHERE Carpeta_Alias IN (") + quoted.join(QLatin1Char(',')) + QStringLiteral(")");
    exec(reorder);
    // orden is INTEGER, so '10' and '11' are stored as numbers and sort after '9'. Stored as text,
    // '10' would sort first.
    EXPECT_EQ(column(db, QStringLiteral("SELECT carpeta_alias FROM carpetas_favoritas ORDER BY orden")), order);

    // The trailing semicolon must be accepted as part of a single statement.
    exec(QStringLiteral("DELETE FROM carpetas_favoritas WHERE carpeta_alias=") + SqlText(aliases.at(1))
         + QLatin1Char(';'));
    EXPECT_EQ(column(db, QStringLiteral("SELECT carpeta_alias FROM carpetas_favoritas ORDER BY orden")),
              (QStringList{aliases.at(2), aliases.at(0)}));
}

TEST_F(InstalledConfig, FavouriteAliasesAreUniqueWithoutRegardToCase)
{
    exec(QStringLiteral("INSERT INTO carpetas_favoritas (ORDEN, CARPETA_ALIAS, CARPETA_PATH) VALUES ('1', 'Bodas', '/a')"));
    // Aliases differing only in case must be rejected. SQLite_Exec returns false and shows one
    // message that begins with "Error BDD ".
    EXPECT_FALSE(SQLite_Exec(db, QStringLiteral("INSERT INTO carpetas_favoritas (ORDEN, CARPETA_ALIAS, CARPETA_PATH) "
                                                "VALUES ('2', 'BODAS', '/b')")));
    ASSERT_EQ(ScriptedDialogs::instance().texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs::instance().texts().at(0).startsWith(QStringLiteral("Error BDD ")));
    // The expected message is cleared so the TearDown check for no messages still passes.
    ScriptedDialogs::instance().clear();
    // The rejected insert must leave only the first row.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT * FROM carpetas_favoritas")).size(), 1);
}

} // namespace
