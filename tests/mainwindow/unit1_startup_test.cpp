// FormShow: the settings it applies and the folder it opens for each form of
// the command line.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/catalogue_builder.h"

#include <QStandardPaths>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

enum class Expect { Last, Photos, FileFolder, Pictures, ProjectOpened, ProjectRefused };

struct CommandLineCase {
    const char* name;
    std::function<QStringList(const QString& photos, const QString& project, const QString& notAProject)> arguments;
    QString lastFolder; // "" or "last": the stored ultimo_directorio
    Expect opened;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class StartupCommandLine : public MainWindowTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(StartupCommandLine, OpensTheRightFolder)
{
    const CommandLineCase& c = GetParam();
    const QString last = folder(QStringLiteral("last"));
    const QString photos = folder(QStringLiteral("photos"));
    makePhotos(last, 1);
    makePhotos(photos, 2);
    // A project of the two photos, saved under an extension in mixed letter case.
    const QString project = root.path() + QStringLiteral("/shoot.QxP");
    ASSERT_TRUE(testing_support::buildCatalogue(project, {{photos + QStringLiteral("/p0000.jpg"), 0, QStringLiteral("COLOR2"), 1, 3},
                                                           {photos + QStringLiteral("/p0001.jpg"), 0, QStringLiteral("NEGRO"), 0, 0}}));
    const QString notAProject = root.path() + QStringLiteral("/notes.qxp");
    writeFile(notAProject, 10);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    setSetting(QStringLiteral("ultimo_directorio"), c.lastFolder.isEmpty() ? QString() : last);

    TForm1& w = makeWindow(c.arguments(photos, project, notAProject));
    TForm1TestAccess::FormShow(w);
    finishIndexing();

    switch (c.opened) {
    case Expect::Last:
        EXPECT_EQ(w.Directory(), last);
        break;
    case Expect::Photos:
    case Expect::FileFolder:
        EXPECT_EQ(w.Directory(), photos);
        EXPECT_EQ(w.gridImageCount(), 2);
        break;
    case Expect::Pictures:
        EXPECT_EQ(w.Directory(), QDir::cleanPath(pictures));
        break;
    case Expect::ProjectOpened:
        // The project's folder with the project's order and marks.
        EXPECT_EQ(w.Directory(), photos);
        EXPECT_EQ(TForm1TestAccess::gridFiles(w),
                  (QStringList{photos + QStringLiteral("/p0001.jpg"), photos + QStringLiteral("/p0000.jpg")}));
        EXPECT_EQ(TForm1TestAccess::Marcas(w).get(photos + QStringLiteral("/p0000.jpg")).color,
                  QStringLiteral("COLOR2"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvinta 64 Bits - Beta - ") + project);
        EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
        return;
    case Expect::ProjectRefused:
        // Refused with a message; the usual folder opens instead.
        EXPECT_EQ(shownWithTitle(QStringLiteral("Error")), 1);
        EXPECT_EQ(w.Directory(), last);
        break;
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvinta 64 Bits - Beta"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StartupCommandLine,
    ::testing::Values(
        CommandLineCase{"NoneOpensLastFolder", [](auto&, auto&, auto&) { return QStringList{}; }, "last", Expect::Last},
        CommandLineCase{"NoneWithoutLastFolderOpensPictures", [](auto&, auto&, auto&) { return QStringList{}; }, "",
                        Expect::Pictures},
        CommandLineCase{"Folder", [](auto& photos, auto&, auto&) { return QStringList{photos}; }, "last", Expect::Photos},
        CommandLineCase{"PhotoFileOpensItsFolder",
                        [](auto& photos, auto&, auto&) { return QStringList{photos + QStringLiteral("/p0001.jpg")}; },
                        "last", Expect::FileFolder},
        CommandLineCase{"ProjectInAnyLetterCase", [](auto&, auto& project, auto&) { return QStringList{project}; },
                        "last", Expect::ProjectOpened},
        CommandLineCase{"NotACatalogueProjectFallsBackToLastFolder",
                        [](auto&, auto&, auto& notAProject) { return QStringList{notAProject}; }, "last",
                        Expect::ProjectRefused},
        CommandLineCase{"TwoArgumentsAreIgnored", [](auto& photos, auto&, auto&) { return QStringList{photos, photos}; },
                        "last", Expect::Last},
        CommandLineCase{"MissingPathFallsBackToLastFolder",
                        [](auto& photos, auto&, auto&) { return QStringList{photos + QStringLiteral("/nope")}; }, "last",
                        Expect::Last}),
    [](const auto& info) { return std::string(info.param.name); });

class StartupSettings : public MainWindowTest {};

TEST_F(StartupSettings, StoredLayoutIsApplied)
{
    setSetting(QStringLiteral("display_size"), QStringLiteral("5"));
    setSetting(QStringLiteral("ventana_info"), QStringLiteral("0"));
    setSetting(QStringLiteral("ventana_archivos"), QStringLiteral("0"));
    setSetting(QStringLiteral("histograma"), QStringLiteral("3"));
    setSetting(QStringLiteral("ultimo_directorio"), folder(QStringLiteral("last")));

    TForm1& w = makeWindow();
    TForm1TestAccess::FormShow(w);
    EXPECT_EQ(TForm1TestAccess::ui(w)->TrackBar1->value(), 5);
    EXPECT_EQ(TForm1TestAccess::ui(w)->ImageEnFolderMView1->thumbnailSize(), QSize(590, 600));
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label3->text(), QStringLiteral("600 px "));
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Ventanadeinformacin1->isChecked());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Panel6->isHidden());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Ventanadearchivos1->isChecked());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Panel1->isHidden());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->SpeedButton4->isHidden());
    EXPECT_EQ(TForm1TestAccess::ui(w)->PageControl2->currentIndex(), 3);
    EXPECT_EQ(TForm1TestAccess::ui(w)->Label1->text(), QStringLiteral("Ver 1.2.0"));
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Label2->text().isEmpty());
}

TEST_F(StartupSettings, DamagedValuesFallBackToDefaultsAndStartUpCompletes)
{
    setSetting(QStringLiteral("display_size"), QStringLiteral("abc"));
    setSetting(QStringLiteral("ventana_info"), QStringLiteral("FALLO!"));
    setSetting(QStringLiteral("ventana_archivos"), QStringLiteral(""));
    setSetting(QStringLiteral("histograma"), QStringLiteral("9"));
    const QString last = folder(QStringLiteral("last"));
    makePhotos(last, 1);
    setSetting(QStringLiteral("ultimo_directorio"), last);

    TForm1& w = makeWindow();
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    EXPECT_EQ(TForm1TestAccess::ui(w)->TrackBar1->value(), 2);
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Ventanadeinformacin1->isChecked());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Panel6->isHidden());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Ventanadearchivos1->isChecked());
    EXPECT_EQ(TForm1TestAccess::ui(w)->PageControl2->currentIndex(), 0);
    EXPECT_EQ(w.Directory(), last); // start-up went on to the folder
    EXPECT_EQ(w.gridImageCount(), 1);
}

TEST_F(StartupSettings, SliderStepsAndLargeViewRestore)
{
    TForm1& w = makeWindow();
    auto* grid = TForm1TestAccess::ui(w)->ImageEnFolderMView1;
    for (int position = 1; position <= 6; ++position) {
        SCOPED_TRACE(position);
        TForm1TestAccess::ui(w)->TrackBar1->setValue(position);
        const ThumbSizeStep& step = kThumbSizeSteps[position - 1];
        EXPECT_EQ(grid->thumbnailSize(), QSize(step.width, step.height));
        EXPECT_EQ(TForm1TestAccess::ui(w)->Label3->text(), QString::number(step.height) + QStringLiteral(" px "));
        // Only the smallest step filters the thumbnails it draws.
        EXPECT_EQ(grid->scalingMode(), position == 1 ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    TForm1TestAccess::ui(w)->TrackBar1->setValue(3);
    TForm1TestAccess::ui(w)->CheckBox1->setChecked(true);
    TForm1TestAccess::CheckBox1Click(w);
    EXPECT_NE(grid->thumbnailSize(), QSize(390, 400));
    EXPECT_EQ(grid->scalingMode(), Qt::SmoothTransformation); // the large view draws its best
    TForm1TestAccess::ui(w)->CheckBox1->setChecked(false);
    TForm1TestAccess::CheckBox1Click(w);
    EXPECT_EQ(grid->thumbnailSize(), QSize(390, 400));
    EXPECT_EQ(grid->scalingMode(), Qt::FastTransformation);
    // Moving the slider leaves the large view.
    TForm1TestAccess::ui(w)->CheckBox1->setChecked(true);
    TForm1TestAccess::CheckBox1Click(w);
    TForm1TestAccess::ui(w)->TrackBar1->setValue(1);
    EXPECT_FALSE(TForm1TestAccess::ui(w)->CheckBox1->isChecked());
    EXPECT_EQ(TForm1TestAccess::ui(w)->ImageEnFolderMView1->thumbnailSize(), QSize(190, 200));
}

TEST_F(StartupSettings, ViewMenuEntriesToggleTheirPanelsOnce)
{
    TForm1& w = makeWindow();
    ASSERT_TRUE(TForm1TestAccess::ui(w)->Ventanadearchivos1->isChecked());
    TForm1TestAccess::ui(w)->Ventanadearchivos1->trigger();
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Ventanadearchivos1->isChecked());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Panel1->isHidden());
    TForm1TestAccess::ui(w)->Ventanadearchivos1->trigger();
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Ventanadearchivos1->isChecked());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Panel1->isHidden());

    ASSERT_TRUE(TForm1TestAccess::ui(w)->Ventanadeinformacin1->isChecked());
    TForm1TestAccess::ui(w)->Ventanadeinformacin1->trigger();
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Ventanadeinformacin1->isChecked());
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Panel6->isHidden());
    TForm1TestAccess::ui(w)->Ventanadeinformacin1->trigger();
    EXPECT_TRUE(TForm1TestAccess::ui(w)->Ventanadeinformacin1->isChecked());
    EXPECT_FALSE(TForm1TestAccess::ui(w)->Panel6->isHidden());
}

} // namespace
