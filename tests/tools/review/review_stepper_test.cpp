// Stepping through the grid in the review window and labelling the photo it
// names: wrap-around at both ends, nothing selected, an empty grid, and the
// label always on the photo the window names.
#include "tests/tools/tools_fixture.h"
#include "tools/review/ReviewStepper.h"

namespace {

using namespace tools_testing;

class ReviewStepperTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        makeFolder({{QStringLiteral("a.jpg")}, {QStringLiteral("b.jpg")}, {QStringLiteral("c.jpg")}});
    }
};

struct StepCase {
    const char* name;
    int count;      // photos in the grid
    int start;      // selected index (-1: none)
    const char* moves; // '+' next, '-' previous
    int expectedIndex;
    const char* expectedText;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Stepping : public ReviewStepperTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Stepping, WrapsAtBothEnds)
{
    const StepCase& c = GetParam();
    host->photos = host->photos.mid(0, c.count);
    review::ReviewStepper stepper(*host);
    stepper.start(c.start);
    for (const char* m = c.moves; *m; ++m)
        *m == '+' ? stepper.next() : stepper.previous();
    EXPECT_EQ(stepper.index(), c.expectedIndex);
    EXPECT_EQ(stepper.positionText(), QLatin1String(c.expectedText));
    EXPECT_EQ(stepper.path(), host->photoPath(c.expectedIndex));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stepping,
    ::testing::Values(StepCase{"StartsAtTheSelectedPhoto", 3, 1, "", 1, "2 / 3"},
                      StepCase{"NextFromTheLastShowsTheFirst", 3, 2, "+", 0, "1 / 3"},
                      StepCase{"PreviousFromTheFirstShowsTheLast", 3, 0, "-", 2, "3 / 3"},
                      StepCase{"AllTheWayRound", 3, 1, "+++", 1, "2 / 3"},
                      StepCase{"BackAndForth", 3, 0, "--+", 2, "3 / 3"},
                      StepCase{"OnePhotoNextShowsItAgain", 1, 0, "+", 0, "1 / 1"},
                      StepCase{"OnePhotoPreviousShowsItAgain", 1, 0, "-", 0, "1 / 1"},
                      StepCase{"NothingSelectedStartsAtTheFirst", 3, -1, "", 0, "1 / 3"},
                      StepCase{"ASelectionPastTheGridStartsAtTheFirst", 3, 7, "", 0, "1 / 3"},
                      StepCase{"EmptyGridShowsNothing", 0, -1, "+-+", -1, "0 / 0"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(ReviewStepperTest, StepsLeaveTheGridsSelectionWhereItWas)
{
    host->selected = 1;
    review::ReviewStepper stepper(*host);
    stepper.start(host->selectedIndex());
    stepper.next();
    stepper.next();
    EXPECT_EQ(stepper.index(), 0);
    EXPECT_EQ(host->selected, 1);
}

TEST_F(ReviewStepperTest, AGridThatShrankWhileShownKeepsTheIndexInside)
{
    review::ReviewStepper stepper(*host);
    stepper.start(2);
    host->photos.removeLast(); // the folder lost a file meanwhile
    EXPECT_EQ(stepper.index(), 1);
    EXPECT_EQ(stepper.positionText(), QStringLiteral("2 / 2"));
    stepper.next();
    EXPECT_EQ(stepper.index(), 0);
}

TEST_F(ReviewStepperTest, NeighboursAreTheNextThePreviousAndTheOneAfterNext)
{
    review::ReviewStepper stepper(*host);
    stepper.start(0);
    EXPECT_EQ(stepper.neighbours(), (QStringList{photo(QStringLiteral("b.jpg")), photo(QStringLiteral("c.jpg"))}));
    host->photos = host->photos.mid(0, 1);
    EXPECT_TRUE(stepper.neighbours().isEmpty());
    host->photos.clear();
    EXPECT_TRUE(stepper.neighbours().isEmpty());
}

TEST_F(ReviewStepperTest, ALabelGoesToThePhotoShownAndMarksTheCatalogueUnsaved)
{
    review::ReviewStepper stepper(*host);
    stepper.start(0);
    stepper.next();
    int failed = -1;
    EXPECT_TRUE(stepper.label(QStringLiteral("COLOR4"), &failed));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(storedLabel(photo(QStringLiteral("b.jpg"))), QStringLiteral("COLOR4"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("a.jpg"))), QStringLiteral("NEGRO"));
    EXPECT_EQ(stepper.labelCode(), QStringLiteral("COLOR4"));
    EXPECT_TRUE(storedUnsaved());
}

TEST_F(ReviewStepperTest, WithAnEmptyGridALabelWritesNothing)
{
    host->photos.clear();
    review::ReviewStepper stepper(*host);
    stepper.start(-1);
    EXPECT_TRUE(stepper.label(QStringLiteral("COLOR1")));
    EXPECT_FALSE(storedUnsaved());
    EXPECT_EQ(stepper.labelCode(), QStringLiteral("NEGRO"));
}

TEST_F(ReviewStepperTest, AFailedWriteSaysWhichStatementFailedAndKeepsTheLabel)
{
    review::ReviewStepper stepper(*host);
    stepper.start(0);
    ASSERT_TRUE(testing_support::execOn(catalogueFile, QStringLiteral("DROP TABLE IndiceFicheros;")));
    int failed = 0;
    EXPECT_FALSE(stepper.label(QStringLiteral("COLOR1"), &failed));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(stepper.labelCode(), QStringLiteral("NEGRO"));
    EXPECT_FALSE(storedUnsaved());
}

TEST_F(ReviewStepperTest, AFailedUnsavedFlagIsReportedAsTheSecondStatement)
{
    review::ReviewStepper stepper(*host);
    stepper.start(0);
    ASSERT_TRUE(testing_support::execOn(catalogueFile, QStringLiteral("DROP TABLE InfoIndexado;")));
    int failed = 0;
    EXPECT_FALSE(stepper.label(QStringLiteral("COLOR1"), &failed));
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(stepper.labelCode(), QStringLiteral("COLOR1"));
}

// The catalogue's key of a photo in the root folder is "/a.jpg", never "//a.jpg".
TEST_F(ReviewStepperTest, APhotoOfTheRootFolderIsLabelledUnderItsOwnPath)
{
    ASSERT_TRUE(testing_support::buildCatalogue(catalogueFile, {{QStringLiteral("/a.jpg"), 10},
                                                                {QStringLiteral("/b.jpg"), 10}}));
    makeHost();
    host->photos = {QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")};
    host->folder = QStringLiteral("/");
    review::ReviewStepper stepper(*host);
    stepper.start(1);
    EXPECT_TRUE(stepper.label(QStringLiteral("COLOR2")));
    EXPECT_EQ(storedLabel(QStringLiteral("/b.jpg")), QStringLiteral("COLOR2"));
}

} // namespace
