#pragma once
// The camera layer over one driver: references, sessions, handlers, the event
// queue with its delivery timer, and the file streams shots are written to.
// It checks every reference, so a call on a released, stale or closed one
// answers kErrBadHandle and never touches freed state.
#include "qxcam/camera/CameraDriver.h"
#include "qxcam/camera/CameraSdk.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>
#include <memory>

namespace cam {

class FileStream;

class CameraLayer final : public QObject, public CameraSdk {
    Q_OBJECT
public:
    // How often the layer asks the driver for news and delivers queued events.
    static constexpr int kPumpIntervalMs = 20;

    explicit CameraLayer(std::unique_ptr<CameraDriver> driver, QObject* parent = nullptr);
    ~CameraLayer() override;

    CameraDriver& driver() { return *driver_; }
    bool started() const { return started_; }
    // One round of the delivery timer, now (tests).
    void pumpNow() { pump(); }

    Error startSdk() override;
    Error endSdk() override;
    Error release(Ref ref) override;
    Error childCount(Ref list, std::uint32_t* count) override;
    Error childAtIndex(Ref list, std::int32_t index, Ref* child) override;
    Error propertySize(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t* dataType,
                       std::uint32_t* size) override;
    Error getPropertyData(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t size,
                          void* data) override;
    Error setPropertyData(Ref camera, std::uint32_t propertyId, std::int32_t parameter, std::uint32_t size,
                          const void* data) override;
    Error cameraList(Ref* list) override;
    Error deviceInfo(Ref camera, DeviceInfo* info) override;
    Error openSession(Ref camera) override;
    Error closeSession(Ref camera) override;
    Error sendCommand(Ref camera, std::uint32_t command, std::int32_t parameter) override;
    Error sendStatusCommand(Ref camera, std::uint32_t statusCommand, std::int32_t parameter) override;
    Error setCapacity(Ref camera, Capacity capacity) override;
    Error directoryItemInfo(Ref item, DirectoryItemInfo* info) override;
    Error download(Ref item, std::uint64_t size, Ref stream) override;
    Error downloadComplete(Ref item) override;
    Error createFileStream(const QString& path, std::uint32_t disposition, std::uint32_t access,
                           Ref* stream) override;
    Error setProgressCallback(Ref stream, ProgressCallback callback, std::uint32_t option, void* context) override;
    Error setPropertyEventHandler(Ref camera, std::uint32_t mask, PropertyEventHandler handler,
                                  void* context) override;
    Error setObjectEventHandler(Ref camera, std::uint32_t mask, ObjectEventHandler handler, void* context) override;
    Error setCameraStateEventHandler(Ref camera, std::uint32_t mask, StateEventHandler handler,
                                     void* context) override;

private:
    enum class Kind { List, Camera, Item, Stream };
    struct Object {
        Kind kind = Kind::List;
        QString device;           // Camera, Item
        bool gone = false;        // Camera: it switched off; a new reference is needed
        QStringList devices;      // List
        ItemId item = 0;          // Item
        std::shared_ptr<FileStream> stream; // Stream
        ProgressCallback progress = nullptr;
        void* progressContext = nullptr;
    };
    struct Handlers {
        ObjectEventHandler object = nullptr;
        void* objectContext = nullptr;
        PropertyEventHandler property = nullptr;
        void* propertyContext = nullptr;
        StateEventHandler state = nullptr;
        void* stateContext = nullptr;
    };

    Ref add(Object object);
    // The object behind ref when it is of this kind; nullptr otherwise.
    Object* find(Ref ref, Kind kind);
    // The camera's device when ref is a camera with an open session.
    Error sessionDevice(Ref camera, QString* device);
    void pump();
    void deliver(const DriverEvent& event);
    Error logged(const QString& call, Error result);
    void dropEverything();

    std::unique_ptr<CameraDriver> driver_;
    QFile log_;
    bool started_ = false;
    Ref nextRef_ = 1;
    QHash<Ref, Object> objects_;
    QSet<QString> sessions_;
    QHash<QString, Handlers> handlers_;
    std::deque<DriverEvent> queue_;
    QTimer timer_;
    bool delivering_ = false;
};

} // namespace cam
