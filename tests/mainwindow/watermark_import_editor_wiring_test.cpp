// The watermark, import and editor windows on a real main window: their
// entries are enabled once the windows exist, and none of their commands
// names an entry the main window lacks.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tools/editor/Form8_Editor.h"
#include "tools/import/Form25_ImportandoImagenes.h"
#include "tools/import/Form32_ImportarFotos2.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"

#include <QAction>

using namespace unit1_testing;

namespace {

class WatermarkImportEditorWiring : public MainWindowTest {};

TEST_F(WatermarkImportEditorWiring, EntriesAreEnabledAndNameRealEntries)
{
    TForm1& w = makeWindow();
    for (const char* name : {"ToolButton11", "Marcadeagua1", "ToolButton1", "Editar2"})
        for (QAction* entry : w.findChildren<QAction*>(QLatin1String(name)))
            EXPECT_FALSE(entry->isEnabled()) << name;
    TForm8 editor(w.host());
    TForm17 watermark(w.host());
    TForm18 options(w.host());
    TForm25 progress(w.host());
    TForm32 import(w.host());
    EXPECT_TRUE(TForm1TestAccess::wiringFaults(w).isEmpty())
        << TForm1TestAccess::wiringFaults(w).join(QLatin1Char(' ')).toStdString();
    for (const char* name : {"ToolButton11", "Marcadeagua1", "ToolButton1"}) {
        const QList<QAction*> entries = w.findChildren<QAction*>(QLatin1String(name));
        ASSERT_FALSE(entries.isEmpty()) << name;
        for (QAction* entry : entries)
            EXPECT_TRUE(entry->isEnabled()) << name;
    }
    // The editor's entry is served but stays hidden (so nothing reaches it).
    EXPECT_TRUE(w.Comandos.contains(QStringLiteral("Editar2")));
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("Editar2"))->isVisible());
}

TEST_F(WatermarkImportEditorWiring, WatermarkNeedsPhotosInTheGridImportDoesNot)
{
    TForm1& w = makeWindow();
    TForm17 watermark(w.host());
    TForm32 import(w.host());
    ASSERT_EQ(w.gridImageCount(), 0);
    testing_support::ScriptedDialogs::instance().clear();
    w.findChild<QAction*>(QStringLiteral("ToolButton11"))->trigger();
    EXPECT_TRUE(testing_support::ScriptedDialogs::instance().shown().empty());
    testing_support::ScriptedDialogs::instance().pushModal([](QDialog*) { return 0; });
    w.findChild<QAction*>(QStringLiteral("ToolButton1"))->trigger();
    ASSERT_EQ(testing_support::ScriptedDialogs::instance().shown().size(), 1u);
    EXPECT_EQ(testing_support::ScriptedDialogs::instance().shown()[0].name, QStringLiteral("Form32"));
}

} // namespace
