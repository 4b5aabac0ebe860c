// Where the indexing cuts its multi-row inserts: after the 500th, 1000th and
// 1500th file (when more follow) and at the end.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <QRegularExpression>

using namespace unit1_testing;

namespace {

struct BlockCase {
    int files;
    std::vector<int> rowsPerStatement;
    QStringList blockLines; // the "Escribiendo Bloque" lines, in order
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.files << " files"; }

class IndexingBlocks : public ::testing::TestWithParam<BlockCase> {};

int rowCount(const QString& statement) { return int(statement.count(QStringLiteral("'NEGRO'"))); }

TEST_P(IndexingBlocks, StatementsCarryTheRowsOfTheirBlock)
{
    const BlockCase& c = GetParam();
    QStringList files;
    for (int i = 0; i < c.files; ++i)
        files << QStringLiteral("f%1.jpg").arg(i);

    QStringList statements;
    QStringList lines;
    FolderIndexer indexer;
    indexer.setExecutor([&](const QString& db, const QString& sql) {
        EXPECT_EQ(db, QStringLiteral("/tmp/db"));
        statements << sql;
        return true;
    });
    indexer.setLineSink([&](const QString& line) { lines << line; });
    indexer.start(QStringLiteral("/tmp/db"), QStringLiteral("/photos"), files);
    while (!indexer.allHandled())
        ASSERT_TRUE(indexer.handleNext());
    ASSERT_TRUE(indexer.finish());

    std::vector<int> rows;
    int next = 0;
    for (const QString& s : statements) {
        rows.push_back(rowCount(s));
        EXPECT_TRUE(s.startsWith(FolderIndexer::insertHead()));
        EXPECT_TRUE(s.endsWith(QStringLiteral(");")));
        // Orden runs on without gaps across the statements.
        static const QRegularExpression order(QStringLiteral("'NEGRO', '(\\d+)'"));
        for (auto it = order.globalMatch(s); it.hasNext();)
            EXPECT_EQ(it.next().captured(1).toInt(), next++);
    }
    EXPECT_EQ(rows, c.rowsPerStatement);
    EXPECT_EQ(next, c.files);

    QStringList expectedLines = c.blockLines;
    expectedLines << statements.last() << QStringLiteral("Escribiendo Bloque de Datos SqLite3 Final...");
    EXPECT_EQ(lines, expectedLines);
    EXPECT_FALSE(indexer.running());
    EXPECT_EQ(indexer.i_timer1, 0);
    EXPECT_TRUE(indexer.Sentencia_Cuerpo.isEmpty());
}

const QString k500 = QStringLiteral("Escribiendo Bloque de Datos SqLite3 500...");
const QString k1000 = QStringLiteral("Escribiendo Bloque de Datos SqLite3 1000...");
const QString k1500 = QStringLiteral("Escribiendo Bloque de Datos SqLite3 1500...");

INSTANTIATE_TEST_SUITE_P(Counts, IndexingBlocks,
                         ::testing::Values(BlockCase{1, {1}, {}}, BlockCase{499, {499}, {}},
                                           BlockCase{500, {500}, {}}, BlockCase{501, {500, 1}, {k500}},
                                           BlockCase{1000, {500, 500}, {k500}},
                                           BlockCase{1500, {500, 500, 500}, {k500, k1000}},
                                           BlockCase{1501, {500, 500, 500, 1}, {k500, k1000, k1500}},
                                           BlockCase{2600, {500, 500, 500, 1100}, {k500, k1000, k1500}}),
                         [](const auto& info) { return "Files" + std::to_string(info.param.files); });

TEST(IndexingBlockFailure, AFailedBlockIsReportedAndTheNextBlocksStillRun)
{
    QStringList files;
    for (int i = 0; i < 1200; ++i)
        files << QStringLiteral("f%1.jpg").arg(i);
    int calls = 0;
    int reports = 0;
    FolderIndexer indexer;
    indexer.setExecutor([&](const QString&, const QString&) { return ++calls != 2; });
    indexer.setInsertFailedReport([&] { ++reports; });
    indexer.start(QStringLiteral("/tmp/db"), QStringLiteral("/p"), files);
    while (!indexer.allHandled())
        ASSERT_TRUE(indexer.handleNext());
    ASSERT_TRUE(indexer.finish());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(reports, 1);
}

class IndexingInWindow : public MainWindowTest {};

TEST_F(IndexingInWindow, LargeFolderIsWrittenInBlocksWhileFolderPickersWait)
{
    const QString dir = folder(QStringLiteral("big"));
    makePhotos(dir, 1501);

    TForm1& w = makeWindow();
    ASSERT_TRUE(w.SetDirectory(dir));
    ASSERT_TRUE(TForm1TestAccess::isIndexing(w));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Label6->isVisibleTo(&w));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ProgressBar1->isVisibleTo(&w));
    EXPECT_EQ(TForm1TestAccess::ui(w)->ProgressBar1->maximum(), 1501);
    EXPECT_FALSE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->DriveComboBox1->isEnabled());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->ListBox2->isEnabled());

    // One tick at a time: between ticks the pickers stay disabled and the status shows the run.
    TForm1TestAccess::JvThreadTimer1Timer(w);
    if (TForm1TestAccess::isIndexing(w)) {
        EXPECT_FALSE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());
        EXPECT_TRUE(TForm1TestAccess::ui(w)->StatusBar1->currentMessage().startsWith(QStringLiteral("Process Run: ")));
        EXPECT_TRUE(TForm1TestAccess::ui(w)->StatusBar1->currentMessage().endsWith(QStringLiteral(" sec")));
    }
    finishIndexing();

    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 1501u);
    const QStringList lines = memoLines();
    const auto at = [&](const QString& text) { return lines.indexOf(text); };
    ASSERT_GE(at(k500), 0);
    EXPECT_LT(at(k500), at(k1000));
    EXPECT_LT(at(k1000), at(k1500));
    EXPECT_LT(at(k1500), at(QStringLiteral("Escribiendo Bloque de Datos SqLite3 Final...")));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->DriveComboBox1->isEnabled());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ListBox2->isEnabled());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->ComboBoxEx1->isEnabled());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->ProgressBar1->isVisibleTo(&w));
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Label6->isVisibleTo(&w));
    EXPECT_TRUE(TForm1TestAccess::ui(w)->StatusBar1->currentMessage().startsWith(QStringLiteral("Process End: ")));
    EXPECT_EQ(w.gridImageCount(), 1501);
}

} // namespace
