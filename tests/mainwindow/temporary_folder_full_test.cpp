// A temporary folder whose disk is full: opening a folder says so once, naming
// the temporary folder, instead of a cascade of database errors; the window
// stays usable and works again once there is room.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/small_disk.h"

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::SmallDisk;

namespace {

struct Room {
    const char* name;
    qint64 leftBytes; // room left on the temporary folder's disk
    bool tablesMade;  // the catalogue was made, its rows did not fit
};

void PrintTo(const Room& r, std::ostream* os) { *os << r.name; }

class TemporaryFolderFull : public MainWindowTest, public ::testing::WithParamInterface<Room> {};

TEST_P(TemporaryFolderFull, IsToldOnceWithTheFolder)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    makePhotos(a, 1200);
    makePhotos(b, 3);
    const QString temp = QDir::cleanPath(ProcesosImagen::GetWinTemp());
    SmallDisk disk(temp, 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    TForm1& w = makeWindow({a});
    ASSERT_TRUE(disk.fill(GetParam().leftBytes));

    TForm1TestAccess::FormShow(w);
    finishIndexing();

    const auto& shown = ScriptedDialogs::instance().shown();
    ASSERT_EQ(shown.size(), 1u) << ScriptedDialogs::instance().texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(shown[0].text.contains(temp)) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("Error BDD")));
    // Said with what was lost when the rows did not fit.
    EXPECT_EQ(shown[0].text.startsWith(TForm1TestAccess::Texto(w, 0, QStringLiteral("MsgBox4"))),
              GetParam().tablesMade);
    EXPECT_TRUE(TForm1TestAccess::ui(w)->DirectoryListBox1->isEnabled());

    // Room again: the next folder is catalogued whole, without a word.
    ASSERT_TRUE(QFile::remove(temp + QStringLiteral("/filler")));
    ScriptedDialogs::instance().clear();
    ASSERT_TRUE(w.SetDirectory(b));
    finishIndexing();
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(w)).size(), 3u);
    EXPECT_EQ(w.gridImageCount(), 3);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, TemporaryFolderFull,
                         ::testing::Values(Room{"NoRoomForTheCatalogue", 0, false},
                                           Room{"NoRoomForItsRows", 16 * 1024, true}),
                         [](const ::testing::TestParamInfo<Room>& info) { return std::string(info.param.name); });

} // namespace
