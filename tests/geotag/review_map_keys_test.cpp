// The review window's keys once a click on its GPS map gave the map the
// focus: keypad 5 labels the photo, keypad + steps to the next one, Esc
// closes the window, as they do with the focus anywhere else.
#include "geotag/gpspanel/Form26_GPS.h"
#include "services/ProcesosImagen.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/tools/tools_fixture.h"
#include "tools/review/Form3_Orvinta.h"
#include "ui_Form26_GPS.h"
#include "ui_Form3_Orvinta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QPointer>
#include <QWindow>

using namespace geotag_testing;
using namespace tools_testing;

namespace {

class ReviewMapKeys : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        std::vector<Entry> entries;
        for (int i = 0; i < 3; ++i) {
            PhotoRecipe recipe;
            recipe.size = QSize(64, 48);
            recipe.gps = meta::GpsPosition{40.0 + i, -3.0};
            entries.emplace_back(QStringLiteral("p%1.jpg").arg(i), recipe);
        }
        makeFolder(entries);
        // The GPS button asks for a connection first; the maps run offline.
        ProcesosImagen::SetConexionSource([] { return true; });
        review = std::make_unique<TForm3>(*host);
        panel = std::make_unique<TForm26>(*host);
        Form3 = review.get();
        Form26 = panel.get();
    }

    void TearDown() override
    {
        Form3 = nullptr;
        Form26 = nullptr;
        panel.reset();
        review.reset();
        ProcesosImagen::SetConexionSource([] { return false; });
        EXPECT_EQ(pageTrouble(), QStringList());
        ToolWindowTest::TearDown();
    }

    // The map over the photo on view, clicked a few metres from the photo
    // (the panel takes that place), with the focus the click gives it.
    void clickTheMap(double lat, double lon)
    {
        review->Button3Click();
        ASSERT_TRUE(panel->isVisible());
        ASSERT_NE(panel->Mapa(), nullptr);
        ASSERT_TRUE(waitLoaded(*panel->Mapa()));
        ASSERT_TRUE(waitPainted(*panel->Mapa()));
        ASSERT_TRUE(clickAt(*panel->Mapa(), lat, lon));
        ASSERT_TRUE(testing_support::waitUntil([&] { return panel->ui->Edit1->text() != panel->ui->Edit3->text(); }));
        QWidget* input = panel->Mapa()->browser()->focusProxy();
        ASSERT_NE(input, nullptr);
        input->setFocus(Qt::MouseFocusReason);
        // The map lies in a window of its own inside the review window: that
        // window has the keyboard now.
        ASSERT_EQ(input->window()->focusWidget(), input);
        keyboard = input->window()->windowHandle();
        // Leaving the photo (stepping, closing) asks whether to keep the clicked place: no.
        ScriptedDialogs::instance().pushButton(QMessageBox::No);
    }

    // A key as the window system delivers it: to the window that has the
    // keyboard, which hands it to its focus.
    void press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        QWindow* window = keyboard;
        ASSERT_NE(window, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window, &up);
    }

    std::unique_ptr<TForm3> review;
    std::unique_ptr<TForm26> panel;
    QPointer<QWindow> keyboard;
};

TEST_F(ReviewMapKeys, KeypadAndEscapeWorkWhileTheMapHasTheFocus)
{
    host->selected = 0;
    review->MuestraNoModal(0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !review->cargando(); }));
    clickTheMap(40.00005, -2.99995);

    press(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    EXPECT_EQ(storedLabel(photo(QStringLiteral("p0.jpg"))), QStringLiteral("COLOR1"));

    // The next photo: the panel closes and the photo comes back in the map's place.
    press(Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    EXPECT_EQ(review->ui->Label1->text(), QStringLiteral("2 / 3"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(review->ui->PanelCentro->currentWidget(), review->ui->ImageEnView1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !review->cargando(); }));

    clickTheMap(41.00005, -2.99995);
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(review->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(storedLabel(photo(QStringLiteral("p1.jpg"))), QStringLiteral("NEGRO"));
}

} // namespace
