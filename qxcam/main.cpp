// qxcam: started by Orvinta's tethered-capture dialog with the capture
// folder, the storage mode and the naming mode.
#include "platform/dialogs.h"
#include "platform/style_manager.h"
#include "qxcam/Unit2.h"
#include "qxcam/camera/CameraChoice.h"

#include <QApplication>
#include <QFile>

#include <exception>

int main(int argc, char** argv)
{
    // Taken before Qt looks at the command line: a folder is never mistaken for one of its options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);

    QApplication app(argc, argv);
    try {
        plat::StyleManager::TrySetStyle(QStringLiteral("Carbon"));
        plat::setApplicationTitle(QStringLiteral("QX Camera Control"));
        Form2 = new TForm2(arguments);
        Form2->setAttribute(Qt::WA_DeleteOnClose);
        Form2->show();
        const int result = app.exec();
        cam::setSdk(nullptr); // the camera layer goes while the application is still there
        return result;
    } catch (const std::exception& e) {
        plat::ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        plat::ShowMessage(QString());
    }
    return 1;
}
