#pragma once
// The camera controller: finds a camera, opens a session on the first one,
// downloads every shot the camera offers into the capture folder under a
// name taken from the camera's clock, shows the camera's settings when they
// change, reports a camera that switches off, works the shutter button and
// closes the session. It works on module state, through the camera layer
// (camera/CameraChoice.h), and shows what happens on the control window Form2.
#include "qxcam/camera/CameraSdk.h"

#include <QString>

#include <cstdint>
#include <memory>

class CameraModel;

namespace CanonSDKControl {

// ---- Module state ----
extern cam::Error LastSdkError;   // result of the last step; a chain runs each step only while it is 0
extern bool SdkLoaded;            // the layer was started once; never cleared
extern bool IsLegacy;             // the camera has device sub-type 0; never cleared
extern cam::Ref CameraListRef;
extern cam::Ref CameraRef;
extern std::uint32_t CameraCount;
extern std::unique_ptr<CameraModel> CurrentModel;

// What the computer tells the camera it has room for.
inline constexpr cam::Capacity HostCapacity{0x7FFFFFFF, 0x1000, 1};
// Clock reads that answer "busy" are tried this many times in all when naming a shot.
inline constexpr int kClockReadAttempts = 4;

// ---- Session (connection, capture) ----
// Probes for cameras: their number (0 when none can be listed); fills info from the first.
std::uint32_t DetectCamera(cam::DeviceInfo* info);
// Connects to the first camera; on success Form2->CameraConnected is set.
void InitSDK();
// Gives the camera its own storage setting back, closes the session and ends the layer.
bool CloseSDK();
// A 32-bit setting of the camera.
cam::Error GetPropertyValue(std::uint32_t propertyId, std::uint32_t* value);
cam::Error ShutterRelease();
cam::Error ShutterHalfway();
// Full press, then release; the error of the full press.
cam::Error TakePicture();

// ---- Handlers given to the layer ----
cam::Error HandleObjectEvent(std::uint32_t event, cam::Ref item, void* context);
cam::Error HandlePropertyEvent(std::uint32_t event, std::uint32_t propertyId, std::uint32_t parameter, void* context);
cam::Error HandleStateEvent(std::uint32_t event, std::uint32_t parameter, void* context);
cam::Error DownloadProgress(std::uint32_t percent, void* context, bool* cancel);

// ---- Setting texts and the clock ----
QString GetBatteryText();
QString GetColorTemperatureText();
QString GetExposureCompensationText();
QString GetWhiteBalanceText();
QString GetIsoText();
QString GetAvText();
QString GetTvText();
// The camera's clock for a mode of nombres::clockText; empty when it cannot be read.
QString GetCameraDateTimeText(const QString& mode);
// Sets the camera's clock; the layer's result, also left in LastSdkError.
cam::Error SetCameraDateTime(const cam::CameraTime& clock);

// The date-time prefix of a shot's name: the clock for a naming mode, read
// again a few times while the camera is busy; empty for any other mode or
// when the clock cannot be read.
QString NamePrefix(const QString& mode);

// The module state of a program that has just started (tests run several sessions in one process).
void ResetState();

} // namespace CanonSDKControl
