#pragma once
// Real cameras through libgphoto2 (USB PTP cameras of most makers). The
// layer's calls map onto libgphoto2 as follows:
//   camera list, device information   gp_camera_autodetect: model and port
//   session                           gp_camera_init / gp_camera_exit on the first camera
//   settings                          configuration widgets (see GphotoTexts.h):
//                                     iso, aperture, shutterspeed, whitebalance,
//                                     colortemperature, exposurecompensation,
//                                     batterylevel, datetime, capturetarget (save-to)
//   shutter: full press               gp_camera_trigger_capture
//            half press / release     eosremoterelease "Press Half" / "Release Half" where
//                                     the camera has it, else autofocusdrive; else not supported
//   shots                             GP_EVENT_FILE_ADDED from gp_camera_wait_for_event
//   download                          gp_camera_file_get into the layer's file stream,
//                                     with progress; download complete deletes the shot
//                                     from the camera only when it was kept for the
//                                     computer (capture target "Internal RAM")
//   the camera going away             an input/output error while waiting for events
// The user-interface lock and the host capacity are not needed by libgphoto2: they answer success.
#include "qxcam/camera/CameraDriver.h"

#include <QHash>

struct _Camera;
struct _GPContext;
struct _CameraAbilitiesList;
struct _GPPortInfoList;

namespace cam {

class GphotoDriver final : public CameraDriver {
public:
    GphotoDriver();
    ~GphotoDriver() override;

    Error start() override;
    void stop() override;
    QStringList devices() override;
    Error deviceInfo(const QString& device, DeviceInfo* info) override;
    Error openSession(const QString& device) override;
    Error closeSession(const QString& device) override;
    Error readProperty(const QString& device, std::uint32_t id, QByteArray* value) override;
    Error writeProperty(const QString& device, std::uint32_t id, const QByteArray& value) override;
    Error command(const QString& device, std::uint32_t command, std::int32_t parameter) override;
    Error statusCommand(const QString& device, std::uint32_t command, std::int32_t parameter) override;
    Error setCapacity(const QString& device, Capacity capacity) override;
    Error itemInfo(ItemId item, DirectoryItemInfo* info) override;
    Error download(ItemId item, std::uint64_t size, DownloadSink& sink) override;
    Error downloadComplete(ItemId item) override;
    void releaseItem(ItemId item) override;
    void poll(QList<DriverEvent>* events) override;

    // libgphoto2 result -> the layer's code.
    static Error fromGphoto(int result);

    // Used by libgphoto2's callbacks during a download.
    DownloadSink* activeSink = nullptr;
    std::uint64_t activeTotal = 0;
    bool cancelled = false;

private:
    struct ItemPath {
        QByteArray folder;
        QByteArray name;
    };

    Error checkSession(const QString& device) const;
    void closeCamera();
    // Sets a radio/menu/text widget to the choice that means `text` (letter case ignored).
    Error setChoice(const char* name, const QString& text);

    _GPContext* context_ = nullptr;
    _CameraAbilitiesList* abilities_ = nullptr;
    _GPPortInfoList* ports_ = nullptr;
    _Camera* camera_ = nullptr;
    QString session_;
    std::uint32_t saveTo_ = kSaveToCamera;
    bool halfPressed_ = false;
    QHash<ItemId, ItemPath> items_;
    ItemId nextItem_ = 1;
};

} // namespace cam
