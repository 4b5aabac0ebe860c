#pragma once
// The camera layer qxcam's controller talks to: one call per operation of a
// camera maker's SDK, with the same roles, argument order and result codes
// (0 success, 0x80 no device), over references that the layer hands out.
// Calls never crash on a stale or closed reference: they answer an error.
//
// Events (shots offered for transfer, changed settings, the camera going
// away) are queued by the layer and delivered from a short timer on the
// thread that started the layer, one at a time: a handler is never entered
// while another handler (or a modal loop run from one) is still running.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace cam {

using Error = std::uint32_t;
// A reference to a camera list, a camera, a directory item or a file stream;
// 0 is no reference.
using Ref = std::uint32_t;

// ---- Result codes ----
inline constexpr Error kOk = 0;
inline constexpr Error kErrInternal = 0x02;
inline constexpr Error kErrNotSupported = 0x07;    // the camera or the layer cannot do this
inline constexpr Error kErrStreamFailure = 0x20;   // the file could not be created, written or completed
inline constexpr Error kErrBadHandle = 0x61;       // stale, released or closed reference; layer not started
inline constexpr Error kErrBadArgument = 0x62;     // a size or value the call cannot take
inline constexpr Error kErrDeviceNotFound = 0x80;  // no camera
inline constexpr Error kErrBusy = 0x81;            // the camera is busy; try again shortly
inline constexpr Error kErrSessionNotOpen = 0x82;  // the call needs an open session
inline constexpr Error kErrTransfer = 0x83;        // the camera stopped sending a file half-way
inline constexpr Error kErrDisconnected = 0xC0;    // the camera went away

// Short English name of a code, for logs ("busy", "bad handle", "0x1234").
QString errorName(Error error);

// ---- Property ids ----
inline constexpr std::uint32_t kPropDateTime = 6;
inline constexpr std::uint32_t kPropBatteryLevel = 8;
inline constexpr std::uint32_t kPropSaveTo = 11;
inline constexpr std::uint32_t kPropWhiteBalance = 0x106;
inline constexpr std::uint32_t kPropColorTemperature = 0x107;
inline constexpr std::uint32_t kPropIso = 0x402;
inline constexpr std::uint32_t kPropAv = 0x405;
inline constexpr std::uint32_t kPropTv = 0x406;
inline constexpr std::uint32_t kPropExposureCompensation = 0x407;

// Values of kPropSaveTo.
inline constexpr std::uint32_t kSaveToCamera = 1;
inline constexpr std::uint32_t kSaveToHost = 2;
inline constexpr std::uint32_t kSaveToBoth = 3;

// Data types answered by propertySize.
inline constexpr std::uint32_t kDataTypeUInt32 = 9;
inline constexpr std::uint32_t kDataTypeTime = 0x30;

// ---- Event masks and events ----
inline constexpr std::uint32_t kObjectEventAll = 0x200;
inline constexpr std::uint32_t kPropertyEventAll = 0x100;
inline constexpr std::uint32_t kStateEventAll = 0x300;
inline constexpr std::uint32_t kObjectEventDirItemRequestTransfer = 0x208;
inline constexpr std::uint32_t kPropertyEventPropertyChanged = 0x101;
inline constexpr std::uint32_t kStateEventShutdown = 0x301;
inline constexpr std::uint32_t kStateEventWillSoonShutDown = 0x303;

// ---- Commands ----
inline constexpr std::uint32_t kCommandPressShutterButton = 4;
inline constexpr std::int32_t kShutterOff = 0;
inline constexpr std::int32_t kShutterHalfway = 1;
inline constexpr std::int32_t kShutterCompletely = 3;
inline constexpr std::uint32_t kStatusUiLock = 0;
inline constexpr std::uint32_t kStatusUiUnlock = 1;

// ---- File streams ----
inline constexpr std::uint32_t kCreateAlways = 1;
inline constexpr std::uint32_t kAccessReadWrite = 2;
inline constexpr std::uint32_t kProgressPeriodically = 2;

// ---- Records ----
struct DeviceInfo {
    QByteArray portName;
    QByteArray description;
    std::uint32_t deviceSubType = 0; // 0: a legacy camera
    std::uint32_t reserved = 0;
};

struct DirectoryItemInfo {
    std::uint64_t size = 0;
    bool isFolder = false;
    std::uint32_t groupId = 0;
    std::uint32_t option = 0;
    QByteArray fileName; // as the camera names it; not a path of ours
    std::uint32_t format = 0;
    std::uint32_t dateTime = 0;
};

struct Capacity {
    std::int32_t numberOfFreeClusters = 0;
    std::int32_t bytesPerSector = 0;
    std::int32_t reset = 0;
};

// The camera's clock (property 6): 28 bytes, seven unsigned 32-bit fields.
struct CameraTime {
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t milliseconds = 0;
};
static_assert(sizeof(CameraTime) == 28);

// The clock fields of a local date and time.
inline CameraTime cameraTimeOf(const QDateTime& t)
{
    CameraTime c;
    c.year = std::uint32_t(t.date().year());
    c.month = std::uint32_t(t.date().month());
    c.day = std::uint32_t(t.date().day());
    c.hour = std::uint32_t(t.time().hour());
    c.minute = std::uint32_t(t.time().minute());
    c.second = std::uint32_t(t.time().second());
    c.milliseconds = std::uint32_t(t.time().msec());
    return c;
}

// Handlers given to the layer; their results are ignored.
using ObjectEventHandler = Error (*)(std::uint32_t event, Ref item, void* context);
using PropertyEventHandler = Error (*)(std::uint32_t event, std::uint32_t propertyId, std::uint32_t parameter,
                                       void* context);
using StateEventHandler = Error (*)(std::uint32_t event, std::uint32_t parameter, void* context);
using ProgressCallback = Error (*)(std::uint32_t percent, void* context, bool* cancel);

class CameraSdk {
public:
    virtual ~CameraSdk() = default;

    virtual Error startSdk() = 0;
    // Ends the layer: every reference becomes stale and open sessions close.
    virtual Error endSdk() = 0;
    virtual Error release(Ref ref) = 0;
    virtual Error childCount(Ref list, std::uint32_t* count) = 0;
    virtual Error childAtIndex(Ref list, std::int32_t index, Ref* child) = 0;
    virtual Error propertySize(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t* dataType,
                               std::uint32_t* size) = 0;
    virtual Error getPropertyData(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t size,
                                  void* data) = 0;
    virtual Error setPropertyData(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t size,
                                  const void* data) = 0;
    virtual Error cameraList(Ref* list) = 0;
    virtual Error deviceInfo(Ref camera, DeviceInfo* info) = 0;
    virtual Error openSession(Ref camera) = 0;
    virtual Error closeSession(Ref camera) = 0;
    virtual Error sendCommand(Ref camera, std::uint32_t command, std::int32_t parameter) = 0;
    virtual Error sendStatusCommand(Ref camera, std::uint32_t statusCommand, std::int32_t parameter) = 0;
    virtual Error setCapacity(Ref camera, Capacity capacity) = 0;
    virtual Error directoryItemInfo(Ref item, DirectoryItemInfo* info) = 0;
    // Writes the item's bytes into the stream. The file appears under the
    // stream's name only when all of the item's bytes were written.
    virtual Error download(Ref item, std::uint64_t size, Ref stream) = 0;
    // The camera may let go of the item (a shot held only for the computer is discarded).
    virtual Error downloadComplete(Ref item) = 0;
    virtual Error createFileStream(const QString& path, std::uint32_t disposition, std::uint32_t access,
                                   Ref* stream) = 0;
    virtual Error setProgressCallback(Ref stream, ProgressCallback callback, std::uint32_t option,
                                      void* context) = 0;
    virtual Error setPropertyEventHandler(Ref camera, std::uint32_t mask, PropertyEventHandler handler,
                                          void* context) = 0;
    virtual Error setObjectEventHandler(Ref camera, std::uint32_t mask, ObjectEventHandler handler,
                                        void* context) = 0;
    virtual Error setCameraStateEventHandler(Ref camera, std::uint32_t mask, StateEventHandler handler,
                                             void* context) = 0;
};

} // namespace cam
