// Making a window ready for OpenGL widgets: only before it shows (adding one
// to a window on screen is what replaces its native window), once, and
// without anything of it on screen.
#include "platform/opengl_window.h"

#include <QOpenGLWidget>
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

} // namespace
