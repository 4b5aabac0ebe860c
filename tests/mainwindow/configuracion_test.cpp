// The hidden configuration export: the file's name, its two empty tables and
// nothing else, the overwrite question, and an old file that cannot be removed.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <sqlite3.h>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;

namespace {

struct NameCase {
    const char* chosen;
    const char* written;
};

class ConfigName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ConfigName, GetsTheExtensionUnlessItHasItInAnyLetterCase)
{
    EXPECT_EQ(TForm1TestAccess::Nombre_Fichero_Configuracion(QString::fromUtf8(GetParam().chosen)),
              QString::fromUtf8(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(Names, ConfigName,
                         ::testing::Values(NameCase{"/tmp/ajustes", "/tmp/ajustes.qxc"},
                                           NameCase{"/tmp/ajustes.qxc", "/tmp/ajustes.qxc"},
                                           NameCase{"/tmp/ajustes.QXC", "/tmp/ajustes.QXC"},
                                           NameCase{"/tmp/ajustes.qXc", "/tmp/ajustes.qXc"},
                                           NameCase{"/tmp/ajustes.txt", "/tmp/ajustes.txt.qxc"},
                                           NameCase{"/tmp/mis.ajustes/copia", "/tmp/mis.ajustes/copia.qxc"},
                                           NameCase{"/tmp/ajustes.qxc.bak", "/tmp/ajustes.qxc.bak.qxc"}));

// Name -> CREATE statement of every table, and the rows of each.
struct Shape {
    std::map<QString, QString> tables;
    std::map<QString, qint64> rows;
};

// A database file of our own making at `file`.
void makeDatabase(const QString& file, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

Shape shapeOf(const QString& file)
{
    Shape shape;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return shape;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        shape.tables[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))] =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    for (const auto& [name, sql] : shape.tables) {
        const QByteArray count = "SELECT COUNT(*) FROM \"" + name.toUtf8() + "\"";
        sqlite3_prepare_v2(db, count.constData(), -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            shape.rows[name] = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return shape;
}

class ConfigExport : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        makeWindow();
        target = folder(QStringLiteral("ajustes de O'Brien")) + QStringLiteral("/copia");
    }

    void run()
    {
        QAction* entry = window->findChild<QAction*>(QStringLiteral("Importar1"));
        ASSERT_NE(entry, nullptr);
        // Hidden in the menu, but its command is there.
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
    }

    std::vector<Shown> kinds() const
    {
        std::vector<Shown> out;
        for (const auto& s : ScriptedDialogs::instance().shown())
            out.push_back(s.kind);
        return out;
    }

    static const std::map<QString, QString>& expectedTables()
    {
        static const std::map<QString, QString> tables = {
            {QStringLiteral("COLORES"),
             QStringLiteral("CREATE TABLE COLORES (Id INTEGER PRIMARY KEY, NOMBRE_COLOR VARCHAR, HEX_COLOR VARCHAR)")},
            {QStringLiteral("CARPETAS_FAVORITAS"),
             QStringLiteral("CREATE TABLE CARPETAS_FAVORITAS (Id INTEGER PRIMARY KEY, Orden INTEGER, Carpeta_Alias TEXT, "
                            "Carpeta_Path TEXT)")},
        };
        return tables;
    }

    QString target;
};

TEST_F(ConfigExport, WritesExactlyTheTwoEmptyTables)
{
    ScriptedDialogs::instance().pushText(target);
    run();
    const QString written = target + QStringLiteral(".qxc");
    // The name is told before anything is written.
    EXPECT_EQ(ScriptedDialogs::instance().texts().value(1), written);
    const Shape shape = shapeOf(written);
    EXPECT_EQ(shape.tables, expectedTables());
    for (const auto& [name, rows] : shape.rows)
        EXPECT_EQ(rows, 0) << name.toStdString();
    EXPECT_EQ(kinds(), (std::vector<Shown>{Shown::SaveFile, Shown::Message}));
}

TEST_F(ConfigExport, CancellingTheDialogWritesNothing)
{
    ScriptedDialogs::instance().pushCancel();
    run();
    EXPECT_EQ(kinds(), std::vector<Shown>{Shown::SaveFile});
    EXPECT_TRUE(QDir(QFileInfo(target).path()).isEmpty());
}

TEST_F(ConfigExport, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString written = target + QStringLiteral(".qxc");
    makeDatabase(written, "CREATE TABLE Vieja (x); INSERT INTO Vieja VALUES (1);");

    // No: the dialog comes again; cancelling it leaves the old file as it was.
    ScriptedDialogs::instance().pushText(target);
    ScriptedDialogs::instance().pushButton(QMessageBox::No);
    ScriptedDialogs::instance().pushCancel();
    run();
    EXPECT_EQ(kinds(), (std::vector<Shown>{Shown::SaveFile, Shown::Message, Shown::MessageBox, Shown::SaveFile}));
    EXPECT_EQ(shapeOf(written).tables.count(QStringLiteral("Vieja")), 1u);

    // Yes: a new file in its place.
    ScriptedDialogs::instance().clear();
    ScriptedDialogs::instance().pushText(written);
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    run();
    EXPECT_EQ(shapeOf(written).tables, expectedTables());
}

TEST_F(ConfigExport, AnOldFileThatCannotBeRemovedIsReportedAndGetsNothing)
{
    // A folder of that name cannot be removed as a file (even by root).
    const QString written = target + QStringLiteral(".qxc");
    ASSERT_TRUE(QDir().mkpath(written));
    writeFile(written + QStringLiteral("/dentro.txt"), 3);
    ScriptedDialogs::instance().pushText(written);
    ScriptedDialogs::instance().pushButton(QMessageBox::Yes);
    run();
    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back().title, QStringLiteral("Error"));
    EXPECT_EQ(shown.back().text, TForm1TestAccess::Texto(*window, 5, QStringLiteral("MsgBox1")));
    EXPECT_EQ(QDir(written).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("dentro.txt")});
}

} // namespace
