#include "mainwindow/Startup.h"

#include "mainwindow/SplashScreen.h"
#include "mainwindow/Unit1.h"
#include "platform/dialogs.h"
#include "platform/style_manager.h"
#include "ui_SplashScreen.h"

#include <QApplication>

#include <exception>

namespace {

template <class Form>
StartupWindow window(const char* name, Form*& global)
{
    return {name, [&global] { global = new Form; }};
}

} // namespace

const std::vector<StartupWindow>& StartupWindows()
{
    static const std::vector<StartupWindow> table = {
        window("TForm1", Form1),
    };
    return table;
}

int RunStartup()
{
    try {
        Form33 = new TForm33(nullptr);
        Form33->show();
        Form33->repaint();
        QApplication::processEvents();

        Form33->Paso_Carga = 1;
        Form33->ui->ProgressBar1->setMinimum(1);
        Form33->ui->ProgressBar1->setMaximum(30);

        plat::StyleManager::TrySetStyle(QStringLiteral("Carbon"));
        QApplication::setApplicationDisplayName(QStringLiteral("Orvinta 64 Bits"));

        for (const StartupWindow& w : StartupWindows()) {
            w.create();
            Form33->Contador();
        }
        Form33->Contador();

        Form33->hide();
        delete Form33;
        Form33 = nullptr;

        if (Form1)
            Form1->show();
        QApplication::exec();
    } catch (const std::exception& e) {
        plat::ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        plat::ShowMessage(QString());
    }
    return 0;
}

int wWinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    return RunStartup();
}
