#pragma once
// A simulated camera for tests and demonstrations, driven through files in
// one folder DIR (QXCAM_CAMERA=sim:DIR):
//
//   DIR/commands    lines appended by whoever plays the photographer (a plain
//                   file or a FIFO); lines already there at start are applied first
//   DIR/fixture.jpg the bytes every shot carries (see "fixture")
//   DIR/calls.log   written by the layer: every call made to it and its result
//   DIR/camera.log  what happened inside the camera: "card NAME" (stored on its
//                   card), "offer NAME" (offered to the computer), "released NAME"
//                   (let go after a completed download), "held NAME" (still in the
//                   camera: the computer never completed it), "ignored LINE"
//
// Commands, one per line (numbers decimal or 0x hexadecimal; "#" starts a comment):
//   shoot [NAME]            the camera's own button: a shot named NAME (IMG_0001.JPG...
//                           when omitted); NAME is taken as the camera gives it, blanks
//                           and slashes included
//   fixture FILE            later shots carry FILE's bytes (relative to DIR)
//   prop ID VALUE           the camera's setting ID changes to VALUE (any code)
//   clock Y M D h m s       sets the camera's clock and freezes it there
//   clock run | clock freeze
//   clock fail read|write|none   clock reads or writes fail from now on
//   busy N                  the next N calls that reach the camera answer "busy"
//   disconnect | connect    the camera switches off / is back (a new session is needed)
//   warn                    the camera will soon switch itself off
//   delay MS                shots are offered MS milliseconds after the shutter
//   chunk BYTES             downloads go in chunks of this size
//   fail BYTES              the next download breaks off after BYTES bytes
//   cameras N               N cameras are connected (1 by default)
//   subtype N               the camera's device sub-type (0: a legacy camera)
//   description TEXT        the camera's name
#include "qxcam/camera/CameraDriver.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include <deque>

namespace cam {

class SimDriver final : public CameraDriver {
public:
    explicit SimDriver(const QString& folder);
    ~SimDriver() override;

    QString folder() const { return dir_; }
    // Applies the command lines written since the last look.
    void readCommands();
    // Applies one command line (as if read from the commands file).
    void apply(const QString& line);

    QString callLogPath() const override;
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

private:
    struct Item {
        QByteArray name;
        QByteArray data;
        bool completed = false; // the computer confirmed a full download
        std::uint32_t saveTo = 0;
    };
    struct PendingShot {
        qint64 dueMs = 0;
        QByteArray name;
    };

    // Common checks of a call that reaches the camera.
    Error reach(const QString& device);
    void shoot(const QByteArray& name, qint64 delayMs);
    QDateTime clockNow() const;
    void note(const QString& line);
    QByteArray fixtureBytes() const;

    QString dir_;
    QFile commands_;
    qint64 commandsOffset_ = 0;
    int fifo_ = -1;
    QByteArray partial_;
    QFile cameraLog_;

    bool started_ = false;
    bool connected_ = true;
    int cameraCount_ = 1;
    std::uint32_t subType_ = 1;
    QByteArray description_ = "Simulated camera";
    QString sessionDevice_;
    QHash<std::uint32_t, std::uint32_t> props_;

    QDateTime clockBase_;
    QElapsedTimer clockSince_;
    bool clockRunning_ = true;
    bool clockReadFails_ = false;
    bool clockWriteFails_ = false;

    int busy_ = 0;
    qint64 delayMs_ = 0;
    qint64 chunk_ = 64 * 1024;
    qint64 failAt_ = -1;
    QString fixture_ = QStringLiteral("fixture.jpg");
    int shotCounter_ = 0;

    QElapsedTimer uptime_;
    std::deque<PendingShot> pending_;
    std::deque<DriverEvent> events_;
    QHash<ItemId, Item> items_;
    ItemId nextItem_ = 1;
};

} // namespace cam
