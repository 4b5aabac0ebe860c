// The windows the program places beside another one stay inside the screen
// whatever that other window's place: the colour filter beside a main window
// that fills the screen, the GPS panel over a review window past the screen's
// corner (also widened for its search), the floating preview beside a map
// window partly off the screen.
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "tests/support/fake_tool_host.h"
#include "tests/support/installed_config.h"
#include "tests/support/photo_factory.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testing_support::FakeToolHost;

QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What a case leaves on screen: the window the program placed, and the
// windows around it that must live as long.
struct Placed {
    QWidget* window = nullptr;
    std::vector<std::shared_ptr<QObject>> keep;
};

struct PlacementCase {
    const char* name;
    std::function<Placed(FakeToolHost& host, const QString& photo)> place;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// A plain window standing for the one the placed window goes beside.
std::shared_ptr<QWidget> anchorWindow(const QRect& geometry)
{
    auto window = std::make_shared<QWidget>();
    window->setGeometry(geometry);
    window->show();
    return window;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        testing_support::ScriptedDialogs::instance().clear();
        ASSERT_TRUE(dir.isValid());
        photo = dir.filePath(QStringLiteral("a.jpg"));
        testing_support::PhotoRecipe recipe;
        recipe.gps = meta::GpsPosition{40.4168, -3.7038};
        ASSERT_TRUE(testing_support::makePhoto(photo, recipe));
    }

    QTemporaryDir dir;
    QString photo;
};

TEST_P(Placement, KeepsTheWindowInsideTheScreen)
{
    FakeToolHost host;
    const Placed placed = GetParam().place(host, photo);
    ASSERT_NE(placed.window, nullptr);
    ASSERT_TRUE(placed.window->isVisible());
    const QRect area = screenArea();
    const QRect frame = placed.window->frameGeometry();
    if (frame.width() <= area.width() && frame.height() <= area.height()) {
        EXPECT_TRUE(area.contains(frame)) << ::testing::PrintToString(frame) << " in "
                                          << ::testing::PrintToString(area);
    } else {
        // Wider than a small screen: its left edge on the screen's, its title bar in reach.
        EXPECT_EQ(frame.left(), area.left());
        EXPECT_TRUE(area.contains(frame.topLeft()));
    }
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().texts().isEmpty());
}

// The review window as the GPS panel sees it, at `geometry`.
Placed gpsPanelBeside(FakeToolHost& host, const QString& photo, const QRect& geometry, bool widened)
{
    auto review = anchorWindow(geometry);
    auto* view = new QWidget(review.get());
    view->setGeometry(60, 0, geometry.width() - 120, geometry.height() - 30);
    auto panel = std::make_shared<TForm26>(host);
    TForm26::Revision revision;
    revision.window = review.get();
    revision.areaFoto = [view = QPointer<QWidget>(view)] {
        return view ? QRect(view->mapToGlobal(QPoint(0, 0)), view->size()) : QRect();
    };
    panel->Muestra(revision, photo);
    if (widened)
        panel->Button5Click();
    return {panel.get(), {panel, review}};
}

Placed previewBeside(FakeToolHost& host, const QRect& mapGeometry)
{
    auto map = anchorWindow(mapGeometry);
    auto preview = std::make_shared<TForm29>(host);
    preview->Muestra(map.get());
    return {preview.get(), {preview, map}};
}

INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    ::testing::Values(
        PlacementCase{"ColourFilterBesideAMainWindowThatFillsTheScreen",
                      [](FakeToolHost& host, const QString&) {
                          const QRect a = screenArea();
                          host.window.show(); // the main window, on screen as in the program
                          host.filterPosition = QPoint(a.right() - 73, a.top() + 110);
                          auto filter = std::make_shared<TForm11>(host);
                          filter->Muestra();
                          return Placed{filter.get(), {filter}};
                      }},
        PlacementCase{"GpsPanelOverAReviewWindowPastTheBottomRightCorner",
                      [](FakeToolHost& host, const QString& photo) {
                          const QRect a = screenArea();
                          return gpsPanelBeside(host, photo, QRect(a.right() - 150, a.bottom() - 60, 700, 500), false);
                      }},
        PlacementCase{"GpsPanelOverAReviewWindowLeftOfTheScreen",
                      [](FakeToolHost& host, const QString& photo) {
                          const QRect a = screenArea();
                          return gpsPanelBeside(host, photo, QRect(a.left() - 500, a.top() + 100, 700, 300), false);
                      }},
        PlacementCase{"GpsPanelWidenedForItsSearchNearTheRightEdge",
                      [](FakeToolHost& host, const QString& photo) {
                          const QRect a = screenArea();
                          return gpsPanelBeside(host, photo, QRect(a.right() - 600, a.top() + 50, 600, 400), true);
                      }},
        PlacementCase{"FloatingPreviewBesideAMapLeftOfTheScreen",
                      [](FakeToolHost& host, const QString&) {
                          const QRect a = screenArea();
                          return previewBeside(host, QRect(a.left() - 450, a.top() + 20, 500, 600));
                      }},
        PlacementCase{"FloatingPreviewBesideAMapBelowTheScreen",
                      [](FakeToolHost& host, const QString&) {
                          const QRect a = screenArea();
                          return previewBeside(host, QRect(a.left() + 100, a.bottom() - 40, 600, 500));
                      }}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
