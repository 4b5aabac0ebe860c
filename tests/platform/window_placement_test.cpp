// Windows the program places itself stay inside the available area of the
// screen, whatever the place asked for: past an edge, off every screen, or
// too large for a small screen.
#include "platform/dialogs.h"
#include "platform/window_placement.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

bool inside(const QRect& frame, const QRect& area) { return area.contains(frame); }

std::string text(const QRect& r) { return ::testing::PrintToString(r); }

// ---- The rule itself ----

struct FitCase {
    const char* name;
    QRect frame;
    QRect area;
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitInside : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInside, MovesAsLittleAsNeeded)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(plat::fitInside(c.frame, c.area), c.expected);
}

// A 1600 x 900 screen whose panel takes the top 24 pixels.
const QRect kArea(0, 24, 1600, 876);

INSTANTIATE_TEST_SUITE_P(
    Table, FitInside,
    ::testing::Values(
        FitCase{"Inside", QRect(100, 100, 260, 190), kArea, QRect(100, 100, 260, 190)},
        // The colour filter beside a main window that fills the screen.
        FitCase{"PastTheRightEdge", QRect(1527, 110, 260, 190), kArea, QRect(1340, 110, 260, 190)},
        FitCase{"PastTheBottom", QRect(300, 800, 564, 184), kArea, QRect(300, 716, 564, 184)},
        FitCase{"UnderThePanel", QRect(300, 0, 300, 200), kArea, QRect(300, 24, 300, 200)},
        FitCase{"LeftOfTheScreen", QRect(-200, 300, 300, 532), kArea, QRect(0, 300, 300, 532)},
        FitCase{"PastTheCorner", QRect(1500, 850, 300, 200), kArea, QRect(1300, 700, 300, 200)},
        FitCase{"LargerThanTheArea", QRect(50, 60, 2000, 1000), kArea, QRect(0, 24, 1600, 876)},
        FitCase{"AScreenRightOfAnother", QRect(1900, 110, 260, 190), QRect(1600, 0, 1024, 768),
                QRect(1900, 110, 260, 190)},
        FitCase{"NoScreen", QRect(1527, 110, 260, 190), QRect(), QRect(1527, 110, 260, 190)}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- Windows on this machine's screen ----

// Where a window is asked to go, as an offset from the area's corners.
struct PlaceCase {
    const char* name;
    QSize size;
    QPoint (*wanted)(const QRect& area);
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceWindow : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWindow, KeepsItInsideTheScreenWithItsSize)
{
    const PlaceCase& c = GetParam();
    const QRect area = screenArea();
    QDialog window;
    window.resize(c.size);
    const QPoint wanted = c.wanted(area);
    plat::placeWindow(&window, wanted);
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(window.size(), c.size);
    if (c.size.width() <= area.width() && c.size.height() <= area.height()) {
        EXPECT_TRUE(inside(frame, area)) << text(frame) << " in " << text(area);
        if (inside(QRect(wanted, c.size), area)) {
            EXPECT_EQ(frame.topLeft(), wanted);
        }
    } else {
        // Too wide: its left edge on the screen's, the title bar in reach.
        EXPECT_EQ(frame.left(), area.left());
        EXPECT_TRUE(area.contains(frame.topLeft()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaceWindow,
    ::testing::Values(
        PlaceCase{"WhereAsked", {260, 190}, [](const QRect& a) { return a.topLeft() + QPoint(40, 86); }},
        PlaceCase{"ColourFilterPastTheRightEdge", {260, 190},
                  [](const QRect& a) { return QPoint(a.right() - 73, a.top() + 110); }},
        PlaceCase{"GpsPanelBelowTheScreen", {564, 184}, [](const QRect& a) { return a.bottomLeft() + QPoint(5, -20); }},
        PlaceCase{"PreviewLeftOfTheScreen", {300, 532}, [](const QRect& a) { return a.topLeft() + QPoint(-250, 30); }},
        PlaceCase{"OffEveryScreen", {300, 200}, [](const QRect& a) { return a.bottomRight() + QPoint(5000, 5000); }},
        PlaceCase{"WiderThanTheScreen", {4000, 184}, [](const QRect& a) { return a.topLeft() + QPoint(30, 40); }}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(CentreWindow, CentresAWindowThatFitsAndShrinksOneThatDoesNot)
{
    const QRect area = screenArea();
    QDialog small;
    small.resize(200, 100);
    plat::centreWindow(&small);
    EXPECT_EQ(small.frameGeometry().center(), area.center());

    QDialog large;
    large.resize(area.width() + 500, area.height() + 300);
    plat::centreWindow(&large);
    EXPECT_TRUE(inside(large.frameGeometry(), area)) << text(large.frameGeometry()) << " in " << text(area);

    // One that cannot be made small enough keeps its minimum size, its corner on the screen.
    QDialog stubborn;
    stubborn.setMinimumSize(area.width() + 100, 50);
    stubborn.resize(area.width() + 500, 80);
    plat::centreWindow(&stubborn);
    EXPECT_EQ(stubborn.width(), area.width() + 100);
    EXPECT_EQ(stubborn.frameGeometry().topLeft().x(), area.left());
}

// A window fixed at a height of its own: kept where the screen has room, cut
// to the screen where it has not, never below what its layout needs.
TEST(FixWindowSize, KeepsTheSizeWhereItFitsAndGivesWayToTheScreen)
{
    const QRect area = screenArea();
    QDialog fits;
    plat::fixWindowSize(&fits, QSize(300, 200));
    EXPECT_EQ(fits.minimumSize(), QSize(300, 200));
    EXPECT_EQ(fits.maximumSize(), QSize(300, 200));

    QDialog tall;
    plat::fixWindowSize(&tall, QSize(300, area.height() + 200));
    EXPECT_EQ(tall.width(), 300);
    EXPECT_LE(tall.height(), area.height());
    EXPECT_EQ(tall.minimumSize(), tall.maximumSize());

    QDialog crowded;
    auto* layout = new QVBoxLayout(&crowded);
    auto* contents = new QWidget;
    contents->setMinimumSize(100, area.height() + 50);
    layout->addWidget(contents);
    plat::fixWindowSize(&crowded, QSize(300, area.height() + 200));
    EXPECT_GE(crowded.height(), area.height() + 50);
}

// Through the dialog door the program shows its modal windows with: one laid// Through the dialog door the program shows its modal windows with: one laid
// out for a large screen fits on this one.
TEST(ModalWindows, FitOnTheScreen)
{
    plat::setDialogHandler(nullptr); // the real door
    const QRect area = screenArea();
    QWidget main; // its frame tells how much room the window system takes around a window
    main.resize(300, 200);
    main.show();
    QDialog window(&main);
    window.resize(area.width() + 480, area.height() + 200);
    QRect shown;
    QTimer::singleShot(0, &window, [&] {
        shown = window.frameGeometry();
        window.reject();
    });
    plat::dialogs().execModal(&window);
    testing_support::installDoubles();
    EXPECT_TRUE(inside(shown, area)) << text(shown) << " in " << text(area);
}

} // namespace

namespace {

// ---- Frames as the window system reports them once a window is on screen ----

// A window on screen with its frame known.
void showFramed(QWidget& window)
{
    window.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.frameGeometry().size() != window.size(); }));
}

QSize frameMarginsOf(const QWidget& window) { return window.frameGeometry().size() - window.size(); }

// Laid out for a large screen: contents that may shrink to 200 x 150.
void giveLayout(QDialog& window)
{
    auto* layout = new QVBoxLayout(&window);
    auto* contents = new QWidget;
    contents->setMinimumSize(200, 150);
    layout->addWidget(contents);
}

// A window whose contents fit the screen, but not with its frame: the few
// pixels of title bar and borders that a size computed before the window was
// on screen may leave past the screen's edge.
TEST(FitFrameToScreen, AFrameAFewPixelsPastTheScreenComesInsideWithItsSizeLessThosePixels)
{
    const QRect area = screenArea();
    QDialog window;
    giveLayout(window);
    window.resize(area.width() - 1, area.height() - 1);
    window.move(area.topLeft());
    showFramed(window);
    const QSize margins = frameMarginsOf(window);
    ASSERT_FALSE(inside(window.frameGeometry(), area)) << "the offscreen platform draws no frame";

    EXPECT_TRUE(plat::fitFrameToScreen(&window));
    EXPECT_TRUE(inside(window.frameGeometry(), area)) << text(window.frameGeometry()) << " in " << text(area);
    EXPECT_EQ(window.size(), area.size() - margins);
}

TEST(FitFrameToScreen, AWindowFixedAtATallerSizeIsFixedAgainAtOneThatFits)
{
    const QRect area = screenArea();
    QDialog window;
    giveLayout(window);
    window.setFixedSize(400, area.height());
    window.move(area.topLeft() + QPoint(10, 0));
    showFramed(window);

    EXPECT_TRUE(plat::fitFrameToScreen(&window));
    EXPECT_TRUE(inside(window.frameGeometry(), area)) << text(window.frameGeometry()) << " in " << text(area);
    EXPECT_EQ(window.width(), 400);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST(FitFrameToScreen, AWindowThatCannotShrinkKeepsItsMinimumWithItsCornerOnTheScreen)
{
    const QRect area = screenArea();
    QDialog window;
    window.setMinimumSize(area.width() + 100, 100);
    window.move(area.topLeft() + QPoint(40, 30));
    showFramed(window);

    EXPECT_TRUE(plat::fitFrameToScreen(&window));
    EXPECT_EQ(window.width(), area.width() + 100);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left(), area.top() + 30));
}

TEST(FitFrameToScreen, AWindowNotOnScreenIsLeftAlone)
{
    QDialog window;
    window.resize(5000, 5000);
    EXPECT_FALSE(plat::fitFrameToScreen(&window));
    EXPECT_EQ(window.size(), QSize(5000, 5000));
}

// Kept for the whole application: every window it shows fits with its frame,
// the toolkit's own dialogs too; later, only a window grown past the screen
// is fitted again, and one the user moved partly off the screen stays.
TEST(KeepWindowFramesOnScreen, EveryWindowShownFitsAndOneThatGrowsPastTheScreenFitsAgain)
{
    struct Keep {
        Keep() { plat::keepWindowFramesOnScreen(true); }
        ~Keep() { plat::keepWindowFramesOnScreen(false); }
    } keep;
    const QRect area = screenArea();

    QDialog window;
    giveLayout(window);
    window.resize(area.width(), area.height());
    window.move(area.topLeft());
    window.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return inside(window.frameGeometry(), area); }))
        << text(window.frameGeometry()) << " in " << text(area);

    // Dragged partly off the screen: the user's place.
    window.resize(300, 200);
    window.move(area.right() - 100, area.top() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.right() - 100, area.top() + 50));

    // Grown past the screen (its contents asked for more room): fitted again.
    window.resize(area.width() + 300, 200);
    ASSERT_TRUE(testing_support::waitUntil([&] { return inside(window.frameGeometry(), area); }))
        << text(window.frameGeometry()) << " in " << text(area);
}

} // namespace
