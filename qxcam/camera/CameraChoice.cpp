#include "qxcam/camera/CameraChoice.h"

#include "qxcam/camera/CameraLayer.h"
#include "qxcam/camera/GphotoDriver.h"
#include "qxcam/camera/SimDriver.h"

#include <QDir>

namespace cam {
namespace {

std::unique_ptr<CameraSdk>& slot()
{
    static std::unique_ptr<CameraSdk> layer;
    return layer;
}

QString& problemText()
{
    static QString text;
    return text;
}

} // namespace

std::unique_ptr<CameraSdk> makeCameraLayer(const QString& choice, QString* problem)
{
    if (problem)
        problem->clear();
    if (choice.startsWith(QLatin1String("sim:"))) {
        const QString dir = choice.mid(4);
        if (!dir.isEmpty() && QDir(dir).exists())
            return std::make_unique<CameraLayer>(std::make_unique<SimDriver>(dir));
        if (problem)
            *problem = QStringLiteral("QXCAM_CAMERA: no existe la carpeta de la cámara simulada \"%1\"").arg(dir);
        return std::make_unique<CameraLayer>(std::make_unique<GphotoDriver>());
    }
    if (!choice.isEmpty() && choice != QLatin1String("gphoto2") && problem)
        *problem = QStringLiteral("QXCAM_CAMERA: valor desconocido \"%1\"; se usa gphoto2").arg(choice);
    return std::make_unique<CameraLayer>(std::make_unique<GphotoDriver>());
}

CameraSdk& sdk()
{
    if (!slot())
        slot() = makeCameraLayer(qEnvironmentVariable("QXCAM_CAMERA"), &problemText());
    return *slot();
}

void setSdk(std::unique_ptr<CameraSdk> layer) { slot() = std::move(layer); }

QString choiceProblem() { return problemText(); }

} // namespace cam
