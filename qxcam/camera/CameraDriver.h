#pragma once
// What the camera layer needs from one kind of camera connection (the
// simulated camera, libgphoto2). The layer keeps the references, the event
// queue and the file streams; a driver only talks to cameras. Everything is
// called on the layer's thread.
#include "qxcam/camera/CameraSdk.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace cam {

// A camera's item (a shot) as the driver knows it.
using ItemId = std::uint64_t;

// Where a driver's download goes.
class DownloadSink {
public:
    virtual ~DownloadSink() = default;
    // Appends bytes; false when they could not be written (the download stops).
    virtual bool write(const char* data, std::int64_t size) = 0;
    // The open file, for libraries that write into a descriptor themselves.
    virtual int fileDescriptor() const = 0;
    // Reports how far the download got; false when the user cancelled it.
    virtual bool progress(std::uint64_t done, std::uint64_t total) = 0;
};

struct DriverEvent {
    enum class Kind { Object, Property, State };
    Kind kind = Kind::Object;
    QString device;
    std::uint32_t event = 0;
    std::uint32_t parameter = 0; // property id for property events
    ItemId item = 0;             // object events
};

class CameraDriver {
public:
    virtual ~CameraDriver() = default;

    // Whether the calls made to the layer are written to a log, and where.
    virtual QString callLogPath() const { return {}; }

    virtual Error start() = 0;
    virtual void stop() = 0;
    // Connected cameras, the first one first; ids stay the same while a camera stays connected.
    virtual QStringList devices() = 0;
    virtual Error deviceInfo(const QString& device, DeviceInfo* info) = 0;
    virtual Error openSession(const QString& device) = 0;
    virtual Error closeSession(const QString& device) = 0;
    // Property values as the layer hands them out: 4 bytes, or the 28-byte clock.
    virtual Error readProperty(const QString& device, std::uint32_t id, QByteArray* value) = 0;
    virtual Error writeProperty(const QString& device, std::uint32_t id, const QByteArray& value) = 0;
    virtual Error command(const QString& device, std::uint32_t command, std::int32_t parameter) = 0;
    virtual Error statusCommand(const QString& device, std::uint32_t command, std::int32_t parameter) = 0;
    virtual Error setCapacity(const QString& device, Capacity capacity) = 0;
    virtual Error itemInfo(ItemId item, DirectoryItemInfo* info) = 0;
    virtual Error download(ItemId item, std::uint64_t size, DownloadSink& sink) = 0;
    virtual Error downloadComplete(ItemId item) = 0;
    // The layer no longer refers to the item.
    virtual void releaseItem(ItemId item) = 0;
    // Collects what the cameras with an open session have to say.
    virtual void poll(QList<DriverEvent>* events) = 0;
};

} // namespace cam
