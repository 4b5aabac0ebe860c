#include "mainwindow/Startup.h"

#include "geotag/deletegps/Form35_BorrarGPS.h"
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/gpx/Form27_GPX.h"
#include "geotag/gpx/Form34_AplicarGPX.h"
#include "geotag/maps/BrowserProcess.h"
#include "geotag/multi/Form28_GPSMultiInfo.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "mainwindow/SplashScreen.h"
#include "mainwindow/Unit1.h"
#include "mainwindow/about/Form7_Acercade.h"
#include "mainwindow/external/Form10_DeteccionEditores.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "mainwindow/projects/Form14_Aplicando.h"
#include "mainwindow/projects/Form20_InformacionProyecto.h"
#include "mainwindow/update/Form15b_Actualizador.h"
#include "platform/dialogs.h"
#include "platform/style_manager.h"
#include "platform/termination_signals.h"
#include "platform/window_placement.h"
#include "services/SettingsCheck.h"
#include "services/SettingsStore.h"
#include "services/language/Form16_SeleccionLenguaje.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "tools/capture/Form36_CapturaRemota.h"
#include "tools/colourfilter/Form11_FiltrosSeleccion.h"
#include "tools/editor/Form8_Editor.h"
#include "tools/exif/Form9_VisorEXIF.h"
#include "tools/export/Form13_ExportarImagenes.h"
#include "tools/histogram/Form19_Histograma.h"
#include "tools/import/Form25_ImportandoImagenes.h"
#include "tools/import/Form32_ImportarFotos2.h"
#include "tools/iptc/Form4_EdicionMetadatos.h"
#include "tools/review/Form3_Orvinta.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <exception>
#include <optional>

namespace {

QPointer<QWidget> g_mainForm;

template <class Form>
StartupWindow window(const char* name, Form*& global)
{
    return {name,
            [&global]() -> QWidget* {
                global = new Form;
                return global;
            },
            [&global]() -> QWidget* { return global; }};
}

// A tool window, given the main window (created first) as its host.
template <class Form>
StartupWindow toolWindow(const char* name, Form*& global)
{
    return {name,
            [&global]() -> QWidget* {
                global = new Form(Form1->host());
                return global;
            },
            [&global]() -> QWidget* { return global; }};
}

// The message loop ends when the main window closes, whatever other windows are
// open. The close may ask questions first (nested loops) or be refused, so the
// hide that follows an accepted close is what counts.
class QuitWhenMainFormCloses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            closing_ = true;
        else if (event->type() == QEvent::Hide && closing_ && !event->spontaneous())
            QCoreApplication::exit(0); // not quit(): that would ask every other window to close first
        else if (event->type() == QEvent::Show)
            closing_ = false;
        return QObject::eventFilter(watched, event);
    }

private:
    bool closing_ = false;
};

void dropSplash()
{
    if (!Form33)
        return;
    Form33->hide();
    delete Form33;
    Form33 = nullptr;
}

void showStartupFailure(const QString& message)
{
    dropSplash();
    plat::ShowMessage(message);
}

} // namespace

const std::vector<StartupWindow>& StartupWindows()
{
    static const std::vector<StartupWindow> table = {
        window("TForm1", Form1),
        toolWindow("TForm3", Form3),
        toolWindow("TForm4", Form4),
        window("TForm6", Form6),
        window("TForm7", Form7),
        toolWindow("TForm8", Form8),
        toolWindow("TForm9", Form9),
        window("TForm10", Form10),
        toolWindow("TForm11", Form11),
        toolWindow("TForm13", Form13),
        window("TForm14", Form14),
        window("TForm2", Form2),
        window("TForm15", Form15),
        window("TForm16", Form16),
        toolWindow("TForm17", Form17),
        toolWindow("TForm18", Form18),
        window("TForm20", Form20),
        toolWindow("TForm25", Form25),
        toolWindow("TForm26", Form26),
        toolWindow("TForm27", Form27),
        toolWindow("TForm28", Form28),
        toolWindow("TForm29", Form29),
        toolWindow("TForm32", Form32),
        toolWindow("TForm34", Form34),
        toolWindow("TForm35", Form35),
        toolWindow("TForm19", Form19),
        toolWindow("TForm36", Form36),
    };
    return table;
}

QWidget* MainForm() { return g_mainForm; }

QWidget* VentanaDeArranque(const QString& name)
{
    for (const StartupWindow& w : StartupWindows())
        if (name == QLatin1String(w.name))
            return w.current ? w.current() : nullptr;
    return nullptr;
}

QWidget* PrepareStartup(const std::vector<StartupWindow>& windows)
{
    try {
        Form33 = new TForm33(nullptr);
        Form33->show();
        Form33->repaint();
        QApplication::processEvents();

        Form33->EmpiezaCarga(30);

        plat::StyleManager::TrySetStyle(QStringLiteral("Carbon"));
        plat::setApplicationTitle(QStringLiteral("Orvinta 64 Bits"));

        QWidget* mainForm = nullptr;
        for (const StartupWindow& w : windows) {
            QWidget* created = w.create();
            if (!mainForm) {
                mainForm = created;
                g_mainForm = created;
            }
            Form33->Contador();
        }
        Form33->Contador();

        dropSplash();
        return mainForm;
    } catch (const std::exception& e) {
        showStartupFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showStartupFailure(QString());
    }
    return nullptr;
}

int RunStartup(const std::vector<StartupWindow>& windows)
{
    // Without usable settings and texts nothing can start: one message, and the
    // end (a file another program holds may be tried again).
    ensureInstallation(SettingsStore::defaultPath(), QCoreApplication::applicationDirPath());
    QWidget* mainForm = PrepareStartup(windows);
    if (!mainForm)
        return 0;
    // Asked to end by the system (logout, a kill, Ctrl+C in a terminal): as a
    // close of the main window, without questions; the exit code tells which
    // signal, as a shell would.
    plat::TerminationSignals ending;
    int code = 0;
    bool inMainLoop = false;
    QObject::connect(&ending, &plat::TerminationSignals::received, [&code, &inMainLoop](int signalNumber) {
        code = 128 + signalNumber;
        if (Form1)
            Form1->CierraSinPreguntas();
        // A dialog's own loop is running (a notice or question at start-up, a
        // folder picker, a question of the close): leaving it would let the
        // code that opened the dialog go on after the close (the start-up
        // carrying on with an empty grid, a catalogue made again). The close
        // has done its work: the run ends here.
        if (!inMainLoop || QThread::currentThread()->loopLevel() > 1)
            plat::endProcessNow(code);
        QCoreApplication::exit(code);
    });
    try {
        mainForm->installEventFilter(new QuitWhenMainFormCloses(mainForm));
        mainForm->show(); // start-up runs here, its dialogs before the main loop
        inMainLoop = true;
        QApplication::exec();
    } catch (const std::exception& e) {
        plat::ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        plat::ShowMessage(QString());
    }
    return code;
}

int wWinMain(int argc, char** argv)
{
    maps::prepareApplicationForBrowser(); // before QApplication
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    // Every window, the toolkit's own dialogs too, inside the screen with its frame.
    plat::keepWindowFramesOnScreen();
    return RunStartup();
}
