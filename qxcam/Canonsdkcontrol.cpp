#include "qxcam/Canonsdkcontrol.h"

#include "platform/dialogs.h"
#include "qxcam/CameraModel.h"
#include "qxcam/CaptureProblems.h"
#include "qxcam/Qxdebug.h"
#include "qxcam/ShotNames.h"
#include "qxcam/Unit2.h"
#include "qxcam/camera/CameraChoice.h"

#include <QFileInfo>

namespace CanonSDKControl {

cam::Error LastSdkError = cam::kOk;
bool SdkLoaded = false;
bool IsLegacy = false;
cam::Ref CameraListRef = 0;
cam::Ref CameraRef = 0;
std::uint32_t CameraCount = 0;
std::unique_ptr<CameraModel> CurrentModel;

namespace {

// Several failed connections in a row (a camera another program holds) are
// said once; the poll keeps trying quietly.
bool connectionFailureShown = false;

// Into the control window's log; without the window, only where the log goes besides.
void log(const QString& line)
{
    if (Form2)
        Form2->AnotaLog(line);
    else
        DebugLog::Line(nullptr, line);
}

void separator()
{
    if (Form2)
        Form2->AnotaSeparador();
    else
        DebugLog::Separator(nullptr);
}

QString argument(int n) { return Form2 ? Form2->ParamStr(n) : QString(); }

// Steps 1 and 2 of a probe: start the layer, list the cameras, take the first one.
void listFirstCamera(cam::DeviceInfo* info, bool connecting)
{
    cam::CameraSdk& sdk = cam::sdk();
    CameraCount = 0;
    CameraListRef = 0;
    LastSdkError = sdk.startSdk();
    if (LastSdkError == cam::kOk)
        SdkLoaded = true;
    if (LastSdkError == cam::kOk)
        LastSdkError = sdk.cameraList(&CameraListRef);
    if (LastSdkError == cam::kOk) {
        LastSdkError = sdk.childCount(CameraListRef, &CameraCount);
        if (LastSdkError == cam::kOk && CameraCount == 0)
            LastSdkError = cam::kErrDeviceNotFound;
    }
    if (LastSdkError == cam::kOk)
        LastSdkError = sdk.childAtIndex(CameraListRef, 0, &CameraRef);
    if (LastSdkError == cam::kOk) {
        LastSdkError = sdk.deviceInfo(CameraRef, info);
        if (LastSdkError == cam::kOk && connecting && info->deviceSubType == 0) {
            IsLegacy = true;
            log(QStringLiteral("legacy TRUE"));
        }
        if (LastSdkError == cam::kOk && CameraRef == 0) {
            if (connecting)
                log(QStringLiteral("DEVICE NOT FOUND"));
            LastSdkError = cam::kErrDeviceNotFound;
        }
    }
    if (CameraListRef) {
        sdk.release(CameraListRef);
        CameraListRef = 0;
    }
}

// A connection that did not come about: say so (once in a row) and give everything back.
void connectionFailed()
{
    if (!connectionFailureShown) {
        connectionFailureShown = true;
        const QString text = QStringLiteral("CanonSDKControl (InitSDK) -> No se encuentra camara");
        if (Form2)
            Form2->Mensaje(text);
        else
            plat::ShowMessage(text);
    } else {
        log(QStringLiteral("CanonSDKControl (InitSDK) -> No se encuentra camara"));
    }
    if (CameraRef) {
        cam::sdk().release(CameraRef);
        CameraRef = 0;
    }
    CurrentModel.reset();
    if (SdkLoaded)
        CloseSDK();
    if (Form2)
        Form2->CameraConnected = false;
}

} // namespace

void ResetState()
{
    LastSdkError = cam::kOk;
    SdkLoaded = false;
    IsLegacy = false;
    CameraListRef = 0;
    CameraRef = 0;
    CameraCount = 0;
    CurrentModel.reset();
    connectionFailureShown = false;
}

std::uint32_t DetectCamera(cam::DeviceInfo* info)
{
    listFirstCamera(info, false);
    if (SdkLoaded)
        CloseSDK();
    return CameraCount;
}

void InitSDK()
{
    cam::CameraSdk& sdk = cam::sdk();
    cam::DeviceInfo info;
    listFirstCamera(&info, true);

    if (LastSdkError == cam::kOk) {
        CurrentModel = CreateCameraModel(CameraRef, info);
        if (!CurrentModel)
            LastSdkError = cam::kErrDeviceNotFound;
    }
    if (LastSdkError != cam::kOk) {
        connectionFailed();
        return;
    }

    if (Form2)
        Form2->CameraConnected = true;
    LastSdkError = sdk.setObjectEventHandler(CameraRef, cam::kObjectEventAll, HandleObjectEvent, nullptr);
    if (LastSdkError == cam::kOk)
        LastSdkError = sdk.setPropertyEventHandler(CameraRef, cam::kPropertyEventAll, HandlePropertyEvent, nullptr);
    if (LastSdkError == cam::kOk)
        LastSdkError = sdk.setCameraStateEventHandler(CameraRef, cam::kStateEventAll, HandleStateEvent, nullptr);
    if (LastSdkError == cam::kOk) {
        log(QStringLiteral("Abriendo Sesión ..."));
        LastSdkError = sdk.openSession(CameraRef);
    }
    if (LastSdkError != cam::kOk) {
        // Without a session no shot would ever arrive: this is no connection.
        log(QStringLiteral("No se ha podido abrir la sesión con la cámara: ") + cam::errorName(LastSdkError));
        connectionFailed();
        return;
    }
    connectionFailureShown = false;

    if (IsLegacy)
        LastSdkError = sdk.sendStatusCommand(CameraRef, cam::kStatusUiLock, 0);
    // Anything but the computer-only mode keeps the card copy too: no shot is
    // ever held only by a computer the photographer did not choose.
    std::uint32_t saveTo = argument(2) == QLatin1String("PC_Solo") ? cam::kSaveToHost : cam::kSaveToBoth;
    LastSdkError = sdk.setPropertyData(CameraRef, cam::kPropSaveTo, 0, sizeof saveTo, &saveTo);
    if (LastSdkError != cam::kOk)
        log(QStringLiteral("Error at EdsSetPropertyData -> kEdsSaveTo.\n"));
    LastSdkError = sdk.setCapacity(CameraRef, HostCapacity);
    if (LastSdkError != cam::kOk)
        log(QStringLiteral("Error al indicar a la cámara el espacio libre del ordenador (SetCapacity).\n"));
    if (IsLegacy)
        LastSdkError = sdk.sendStatusCommand(CameraRef, cam::kStatusUiUnlock, 0);
}

bool CloseSDK()
{
    cam::CameraSdk& sdk = cam::sdk();
    if (IsLegacy)
        sdk.sendStatusCommand(CameraRef, cam::kStatusUiLock, 0);
    std::uint32_t cameraOnly = cam::kSaveToCamera;
    sdk.setPropertyData(CameraRef, cam::kPropSaveTo, 0, sizeof cameraOnly, &cameraOnly);
    if (IsLegacy)
        sdk.sendStatusCommand(CameraRef, cam::kStatusUiUnlock, 0);
    sdk.closeSession(CameraRef);
    if (SdkLoaded)
        return sdk.endSdk() == cam::kOk;
    return false;
}

cam::Error GetPropertyValue(std::uint32_t propertyId, std::uint32_t* value)
{
    cam::CameraSdk& sdk = cam::sdk();
    std::uint32_t dataType = 0;
    std::uint32_t size = 0;
    cam::Error e = sdk.propertySize(CameraRef, propertyId, 0, &dataType, &size);
    if (e != cam::kOk)
        return e;
    // Only 32-bit values are read this way: never more than the value holds.
    if (size != sizeof *value)
        return cam::kErrBadArgument;
    return sdk.getPropertyData(CameraRef, propertyId, 0, size, value);
}

cam::Error ShutterRelease()
{
    return cam::sdk().sendCommand(CameraRef, cam::kCommandPressShutterButton, cam::kShutterOff);
}

cam::Error ShutterHalfway()
{
    return cam::sdk().sendCommand(CameraRef, cam::kCommandPressShutterButton, cam::kShutterHalfway);
}

cam::Error TakePicture()
{
    const cam::Error e = cam::sdk().sendCommand(CameraRef, cam::kCommandPressShutterButton, cam::kShutterCompletely);
    cam::sdk().sendCommand(CameraRef, cam::kCommandPressShutterButton, cam::kShutterOff);
    return e;
}

cam::Error HandleObjectEvent(std::uint32_t event, cam::Ref item, void*)
{
    cam::CameraSdk& sdk = cam::sdk();
    separator();
    log(QStringLiteral("Object Event triggered\n"));
    separator();
    if (event == cam::kObjectEventDirItemRequestTransfer) {
        cam::DirectoryItemInfo info;
        cam::Ref stream = 0;
        QString path;
        bool saved = false;
        cam::Error e = sdk.directoryItemInfo(item, &info);
        log(QStringLiteral("DISPARO\n"));
        if (e == cam::kOk) {
            const QString folder = Form2 ? Form2->statusText() : QString();
            path = nombres::shotPath(folder, NamePrefix(argument(3)), nombres::cameraBaseName(info.fileName));
            log(path);
            e = sdk.createFileStream(path, cam::kCreateAlways, cam::kAccessReadWrite, &stream);
        }
        if (e == cam::kOk)
            e = sdk.setProgressCallback(stream, DownloadProgress, cam::kProgressPeriodically, nullptr);
        if (e == cam::kOk) {
            log(QStringLiteral("Downloading ...\n"));
            e = sdk.download(item, info.size, stream);
        }
        if (e == cam::kOk) {
            saved = true;
            log(QStringLiteral("Download Complete ...\n"));
            if (Form2)
                Form2->VaciaProgresoDescarga();
            e = sdk.downloadComplete(item);
            if (e == cam::kOk)
                log(QStringLiteral("Liberando imágen..."));
        }
        LastSdkError = e;
        if (!saved) {
            // Never lost silently: the photographer learns at once, and the
            // camera is not told that the shot arrived.
            log(QStringLiteral("Descarga fallida: ") + cam::errorName(e));
            if (Form2) {
                Form2->VaciaProgresoDescarga();
                const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
                Form2->Aviso(problemas::shotNotSaved(name, problemas::reasonFor(path, info.size, e),
                                                     argument(2) == QLatin1String("PC_Solo")));
            }
        }
        if (stream)
            sdk.release(stream);
    }
    if (item)
        sdk.release(item);
    return cam::kOk;
}

cam::Error DownloadProgress(std::uint32_t percent, void*, bool* cancel)
{
    if (cancel)
        *cancel = false;
    if (Form2)
        Form2->ProgresoDescarga(int(std::min<std::uint32_t>(percent, 100)));
    return cam::kOk;
}

cam::Error HandlePropertyEvent(std::uint32_t event, std::uint32_t propertyId, std::uint32_t, void*)
{
    log(QStringLiteral("EVENT TRIGGERED: %1 ID: %2").arg(event).arg(propertyId));
    if (event != cam::kPropertyEventPropertyChanged || !Form2)
        return cam::kOk;
    log(QStringLiteral("Propiedad cambiada"));
    Form2->PropiedadesCambiadas();
    return cam::kOk;
}

cam::Error HandleStateEvent(std::uint32_t event, std::uint32_t, void*)
{
    separator();
    log(QStringLiteral("Camera State Event triggered\n"));
    separator();
    if (event == cam::kStateEventShutdown) {
        separator();
        log(QStringLiteral("CAMARA DESCONECTADA"));
        separator();
        if (Form2)
            Form2->CamaraApagada();
    } else if (event == cam::kStateEventWillSoonShutDown) {
        separator();
        log(QStringLiteral("LA CAMARA SE APAGARA PRONTO"));
        separator();
        if (Form2)
            Form2->Globo(QStringLiteral("ATENCIÓN"), QStringLiteral("La cámara esta a punto de apagarse"),
                         TrayIcon::Kind::Warning);
    }
    return cam::kOk;
}

} // namespace CanonSDKControl
