// Making a window ready for OpenGL widgets: only before it shows (adding one
// to a window on screen is what replaces its native window), once, and
// without anything of it on screen; or giving them a window of their own.
#include "platform/opengl_window.h"

#include "tests/support/wait_until.h"

#include <QLabel>
#include <QOpenGLWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(OpenGlWindow, AWindowOnScreenIsLeftAsItIs)
{
    QWidget window;
    window.show();
    EXPECT_FALSE(plat::prepareForOpenGlWidgets(&window));
    EXPECT_TRUE(window.findChildren<QOpenGLWidget*>().isEmpty());
}

TEST(OpenGlWindow, AHiddenWindowGetsOneOpenGlWidgetThatNeverShows)
{
    QWidget window;
    auto* area = new QWidget(&window);
    if (!plat::prepareForOpenGlWidgets(area)) {
        EXPECT_TRUE(window.findChildren<QOpenGLWidget*>().isEmpty());
        GTEST_SKIP() << "no OpenGL on this display: the window stays as it was";
    }
    EXPECT_TRUE(plat::prepareForOpenGlWidgets(&window)); // ready already: nothing more
    const QList<QOpenGLWidget*> made = window.findChildren<QOpenGLWidget*>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.front()->parentWidget(), &window);
    window.show();
    EXPECT_FALSE(made.front()->isVisible());
    EXPECT_TRUE(plat::prepareForOpenGlWidgets(area)); // and still ready once on screen
}

// A place for OpenGL widgets: a window of its own, so that what is put there
// never makes the window around it one drawn through OpenGL. It shows with
// the place, fills it, and goes with it (the inner window before the
// container that holds it: the other way round would leave its widget with
// a window deleted under it).
TEST(OpenGlPlace, ItsWindowShowsFillsAndGoesWithThePlace)
{
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* place = new plat::OpenGlPlace(window);
    layout->addWidget(place);
    QPointer<QWidget> content = place->content();
    ASSERT_NE(content, nullptr);
    auto* label = new QLabel(QStringLiteral("map"), content);
    EXPECT_TRUE(content->isWindow());
    EXPECT_NE(label->window(), window);
    EXPECT_TRUE(window->findChildren<QOpenGLWidget*>().isEmpty());

    window->resize(300, 200);
    window->show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return content->isVisible(); }, 2000));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(content->size(), place->size());
    window->resize(400, 250);
    ASSERT_TRUE(testing_support::waitUntil([&] { return content->size() == place->size(); }, 2000));

    delete window;
    EXPECT_TRUE(content.isNull());
}

} // namespace
