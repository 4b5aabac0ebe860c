#include "qxcam/camera/CameraLayer.h"

#include "qxcam/camera/FileStream.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace cam {
namespace {

QString ref(Ref r) { return QLatin1Char('#') + QString::number(r); }
QString hex(std::uint32_t v) { return QStringLiteral("0x") + QString::number(v, 16); }

// What a property value looks like in the call log.
QString valueText(const void* data, std::uint32_t size)
{
    if (!data)
        return QStringLiteral("null");
    if (size == sizeof(CameraTime)) {
        CameraTime t;
        std::memcpy(&t, data, sizeof t);
        return QStringLiteral("%1-%2-%3_%4:%5:%6").arg(t.year).arg(t.month).arg(t.day).arg(t.hour).arg(t.minute).arg(
            t.second);
    }
    if (size == 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, data, 4);
        return QString::number(v);
    }
    return QStringLiteral("(%1 bytes)").arg(size);
}

// Writes a download into a file stream and turns byte counts into the
// percentages the progress callback takes.
class StreamSink final : public DownloadSink {
public:
    StreamSink(FileStream& stream, ProgressCallback callback, void* context)
        : stream_(stream)
        , callback_(callback)
        , context_(context)
    {
    }
    bool write(const char* data, std::int64_t size) override { return stream_.write(data, size); }
    int fileDescriptor() const override { return stream_.fileDescriptor(); }
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        if (!callback_)
            return true;
        const std::uint32_t percent = total ? std::uint32_t(std::min<std::uint64_t>(done * 100 / total, 100)) : 100;
        if (percent == last_)
            return true;
        last_ = percent;
        bool cancel = false;
        callback_(percent, context_, &cancel);
        return !cancel;
    }

private:
    FileStream& stream_;
    ProgressCallback callback_;
    void* context_;
    std::uint32_t last_ = ~0u;
};

} // namespace

QString errorName(Error error)
{
    switch (error) {
    case kOk: return QStringLiteral("ok");
    case kErrInternal: return QStringLiteral("internal error");
    case kErrNotSupported: return QStringLiteral("not supported");
    case kErrStreamFailure: return QStringLiteral("stream failure");
    case kErrBadHandle: return QStringLiteral("bad handle");
    case kErrBadArgument: return QStringLiteral("bad argument");
    case kErrDeviceNotFound: return QStringLiteral("no device");
    case kErrBusy: return QStringLiteral("busy");
    case kErrSessionNotOpen: return QStringLiteral("session not open");
    case kErrTransfer: return QStringLiteral("transfer failed");
    case kErrDisconnected: return QStringLiteral("disconnected");
    default: return hex(error);
    }
}

CameraLayer::CameraLayer(std::unique_ptr<CameraDriver> driver, QObject* parent)
    : QObject(parent)
    , driver_(std::move(driver))
{
    const QString logPath = driver_->callLogPath();
    if (!logPath.isEmpty()) {
        log_.setFileName(logPath);
        (void)log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    timer_.setInterval(kPumpIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &CameraLayer::pump);
}

CameraLayer::~CameraLayer() { dropEverything(); }

Error CameraLayer::logged(const QString& call, Error result)
{
    if (log_.isOpen()) {
        log_.write((call + QStringLiteral(" -> ") + hex(result) + QLatin1Char('\n')).toUtf8());
        log_.flush();
    }
    return result;
}

Ref CameraLayer::add(Object object)
{
    const Ref r = nextRef_++;
    if (nextRef_ == 0)
        nextRef_ = 1;
    objects_.insert(r, std::move(object));
    return r;
}

CameraLayer::Object* CameraLayer::find(Ref r, Kind kind)
{
    if (!started_)
        return nullptr;
    auto it = objects_.find(r);
    if (it == objects_.end() || it->kind != kind)
        return nullptr;
    return &*it;
}

Error CameraLayer::sessionDevice(Ref camera, QString* device)
{
    const Object* o = find(camera, Kind::Camera);
    if (!o)
        return kErrBadHandle;
    if (o->gone)
        return kErrDisconnected;
    if (!sessions_.contains(o->device))
        return kErrSessionNotOpen;
    *device = o->device;
    return kOk;
}

void CameraLayer::dropEverything()
{
    timer_.stop();
    for (const QString& device : std::as_const(sessions_))
        driver_->closeSession(device);
    sessions_.clear();
    for (auto it = objects_.begin(); it != objects_.end(); ++it)
        if (it->kind == Kind::Item)
            driver_->releaseItem(it->item);
    objects_.clear(); // streams not completed remove their temporary files
    handlers_.clear();
    queue_.clear();
    if (started_)
        driver_->stop();
    started_ = false;
}

Error CameraLayer::startSdk()
{
    if (started_)
        return logged(QStringLiteral("startSdk"), kOk);
    const Error e = driver_->start();
    if (e == kOk) {
        started_ = true;
        timer_.start();
    }
    return logged(QStringLiteral("startSdk"), e);
}

Error CameraLayer::endSdk()
{
    if (!started_)
        return logged(QStringLiteral("endSdk"), kErrBadHandle);
    dropEverything();
    return logged(QStringLiteral("endSdk"), kOk);
}

Error CameraLayer::release(Ref r)
{
    const QString call = QStringLiteral("release ") + ref(r);
    if (!started_ || !objects_.contains(r))
        return logged(call, kErrBadHandle);
    const Object o = objects_.take(r);
    if (o.kind == Kind::Item)
        driver_->releaseItem(o.item);
    return logged(call, kOk);
}

Error CameraLayer::cameraList(Ref* list)
{
    if (!list)
        return logged(QStringLiteral("cameraList null"), kErrBadArgument);
    *list = 0;
    if (!started_)
        return logged(QStringLiteral("cameraList"), kErrBadHandle);
    Object o;
    o.kind = Kind::List;
    o.devices = driver_->devices();
    *list = add(std::move(o));
    return logged(QStringLiteral("cameraList ") + ref(*list), kOk);
}

Error CameraLayer::childCount(Ref list, std::uint32_t* count)
{
    const QString call = QStringLiteral("childCount ") + ref(list);
    const Object* o = find(list, Kind::List);
    if (!o || !count)
        return logged(call, o ? kErrBadArgument : kErrBadHandle);
    *count = std::uint32_t(o->devices.size());
    return logged(call + QLatin1Char(' ') + QString::number(*count), kOk);
}

Error CameraLayer::childAtIndex(Ref list, std::int32_t index, Ref* child)
{
    const QString call = QStringLiteral("childAtIndex ") + ref(list) + QLatin1Char(' ') + QString::number(index);
    if (child)
        *child = 0;
    const Object* o = find(list, Kind::List);
    if (!o || !child)
        return logged(call, o ? kErrBadArgument : kErrBadHandle);
    if (index < 0 || index >= o->devices.size())
        return logged(call, kErrDeviceNotFound);
    Object camera;
    camera.kind = Kind::Camera;
    camera.device = o->devices.at(index);
    *child = add(std::move(camera));
    return logged(call + QLatin1Char(' ') + ref(*child), kOk);
}

Error CameraLayer::deviceInfo(Ref camera, DeviceInfo* info)
{
    const QString call = QStringLiteral("deviceInfo ") + ref(camera);
    const Object* o = find(camera, Kind::Camera);
    if (!o || !info)
        return logged(call, o ? kErrBadArgument : kErrBadHandle);
    if (o->gone)
        return logged(call, kErrDisconnected);
    const Error e = driver_->deviceInfo(o->device, info);
    return logged(e == kOk ? call + QStringLiteral(" subtype=") + QString::number(info->deviceSubType) : call, e);
}

Error CameraLayer::openSession(Ref camera)
{
    const QString call = QStringLiteral("openSession ") + ref(camera);
    const Object* o = find(camera, Kind::Camera);
    if (!o)
        return logged(call, kErrBadHandle);
    if (o->gone)
        return logged(call, kErrDisconnected);
    if (sessions_.contains(o->device))
        return logged(call, kOk);
    const Error e = driver_->openSession(o->device);
    if (e == kOk) {
        sessions_.insert(o->device);
        // As cameras do when a session opens: every setting counts as news.
        queue_.push_back({DriverEvent::Kind::Property, o->device, kPropertyEventPropertyChanged, 0, 0});
    }
    return logged(call, e);
}

Error CameraLayer::closeSession(Ref camera)
{
    const QString call = QStringLiteral("closeSession ") + ref(camera);
    QString device;
    const Error found = sessionDevice(camera, &device);
    if (found != kOk)
        return logged(call, found);
    sessions_.remove(device);
    // Shots still queued for this camera will not be asked for any more.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->device == device) {
            if (it->kind == DriverEvent::Kind::Object)
                driver_->releaseItem(it->item);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    return logged(call, driver_->closeSession(device));
}

Error CameraLayer::propertySize(Ref camera, std::uint32_t id, std::int32_t parameter, std::uint32_t* dataType,
                                std::uint32_t* size)
{
    const QString call = QStringLiteral("propertySize %1 %2 %3").arg(ref(camera), hex(id)).arg(parameter);
    QString device;
    Error e = sessionDevice(camera, &device);
    if (e != kOk)
        return logged(call, e);
    if (!dataType || !size)
        return logged(call, kErrBadArgument);
    QByteArray value;
    e = driver_->readProperty(device, id, &value);
    if (e != kOk)
        return logged(call, e);
    *size = std::uint32_t(value.size());
    *dataType = value.size() == int(sizeof(CameraTime)) ? kDataTypeTime : kDataTypeUInt32;
    return logged(call + QLatin1Char(' ') + QString::number(*size), kOk);
}

Error CameraLayer::getPropertyData(Ref camera, std::uint32_t id, std::int32_t parameter, std::uint32_t size,
                                   void* data)
{
    const QString call = QStringLiteral("getPropertyData %1 %2 %3 %4").arg(ref(camera), hex(id)).arg(parameter).arg(size);
    QString device;
    Error e = sessionDevice(camera, &device);
    if (e != kOk)
        return logged(call, e);
    if (!data)
        return logged(call, kErrBadArgument);
    QByteArray value;
    e = driver_->readProperty(device, id, &value);
    if (e != kOk)
        return logged(call, e);
    if (size < std::uint32_t(value.size()))
        return logged(call, kErrBadArgument);
    std::memcpy(data, value.constData(), size_t(value.size()));
    return logged(call + QLatin1Char(' ') + valueText(value.constData(), std::uint32_t(value.size())), kOk);
}

Error CameraLayer::setPropertyData(Ref camera, std::uint32_t id, std::int32_t parameter, std::uint32_t size,
                                   const void* data)
{
    const QString call = QStringLiteral("setPropertyData %1 %2 %3 %4 %5")
                             .arg(ref(camera), hex(id))
                             .arg(parameter)
                             .arg(size)
                             .arg(valueText(data, size));
    QString device;
    const Error e = sessionDevice(camera, &device);
    if (e != kOk)
        return logged(call, e);
    if (!data || size == 0)
        return logged(call, kErrBadArgument);
    return logged(call, driver_->writeProperty(device, id, QByteArray(static_cast<const char*>(data), int(size))));
}

Error CameraLayer::sendCommand(Ref camera, std::uint32_t command, std::int32_t parameter)
{
    const QString call = QStringLiteral("sendCommand %1 %2 %3").arg(ref(camera)).arg(command).arg(parameter);
    QString device;
    const Error e = sessionDevice(camera, &device);
    return logged(call, e != kOk ? e : driver_->command(device, command, parameter));
}

Error CameraLayer::sendStatusCommand(Ref camera, std::uint32_t statusCommand, std::int32_t parameter)
{
    const QString call = QStringLiteral("sendStatusCommand %1 %2 %3").arg(ref(camera)).arg(statusCommand).arg(parameter);
    QString device;
    const Error e = sessionDevice(camera, &device);
    return logged(call, e != kOk ? e : driver_->statusCommand(device, statusCommand, parameter));
}

Error CameraLayer::setCapacity(Ref camera, Capacity capacity)
{
    const QString call = QStringLiteral("setCapacity %1 %2 %3 %4")
                             .arg(ref(camera))
                             .arg(capacity.numberOfFreeClusters)
                             .arg(capacity.bytesPerSector)
                             .arg(capacity.reset);
    QString device;
    const Error e = sessionDevice(camera, &device);
    return logged(call, e != kOk ? e : driver_->setCapacity(device, capacity));
}

Error CameraLayer::directoryItemInfo(Ref item, DirectoryItemInfo* info)
{
    const QString call = QStringLiteral("directoryItemInfo ") + ref(item);
    const Object* o = find(item, Kind::Item);
    if (!o || !info)
        return logged(call, o ? kErrBadArgument : kErrBadHandle);
    const Error e = driver_->itemInfo(o->item, info);
    if (e != kOk)
        return logged(call, e);
    return logged(call + QStringLiteral(" %1 \"%2\"").arg(info->size).arg(QString::fromUtf8(info->fileName)), kOk);
}

Error CameraLayer::createFileStream(const QString& path, std::uint32_t disposition, std::uint32_t access, Ref* stream)
{
    const QString call = QStringLiteral("createFileStream \"%1\" %2 %3").arg(path).arg(disposition).arg(access);
    if (stream)
        *stream = 0;
    if (!started_)
        return logged(call, kErrBadHandle);
    if (!stream || path.isEmpty())
        return logged(call, kErrBadArgument);
    if (disposition != kCreateAlways || access != kAccessReadWrite)
        return logged(call, kErrNotSupported);
    std::unique_ptr<FileStream> file;
    const Error e = FileStream::create(path, &file);
    if (e != kOk)
        return logged(call, e);
    Object o;
    o.kind = Kind::Stream;
    o.stream = std::move(file);
    *stream = add(std::move(o));
    return logged(call + QLatin1Char(' ') + ref(*stream), kOk);
}

Error CameraLayer::setProgressCallback(Ref stream, ProgressCallback callback, std::uint32_t option, void* context)
{
    const QString call = QStringLiteral("setProgressCallback %1 %2").arg(ref(stream)).arg(option);
    Object* o = find(stream, Kind::Stream);
    if (!o)
        return logged(call, kErrBadHandle);
    o->progress = callback;
    o->progressContext = context;
    return logged(call, kOk);
}

Error CameraLayer::download(Ref item, std::uint64_t size, Ref stream)
{
    const QString call = QStringLiteral("download %1 %2 %3").arg(ref(item)).arg(size).arg(ref(stream));
    const Object* it = find(item, Kind::Item);
    Object* st = find(stream, Kind::Stream);
    if (!it || !st)
        return logged(call, kErrBadHandle);
    const ItemId id = it->item;
    // Kept alive by this copy whatever a progress callback does to the references.
    const std::shared_ptr<FileStream> file = st->stream;
    if (file->committed())
        return logged(call, kErrStreamFailure);
    DirectoryItemInfo info;
    Error e = driver_->itemInfo(id, &info);
    if (e != kOk) {
        file->discard();
        return logged(call, e);
    }
    StreamSink sink(*file, st->progress, st->progressContext);
    e = driver_->download(id, size, sink);
    if (e == kOk && size != info.size)
        e = kErrStreamFailure; // asked for less (or more) than the whole shot
    if (e == kOk)
        e = file->commit(size);
    else
        file->discard();
    // The name the shot went to (a free numbered one when its own was taken).
    return logged(e == kOk ? call + QStringLiteral(" as \"%1\"").arg(QFileInfo(file->path()).fileName()) : call, e);
}

Error CameraLayer::downloadComplete(Ref item)
{
    const QString call = QStringLiteral("downloadComplete ") + ref(item);
    const Object* o = find(item, Kind::Item);
    if (!o)
        return logged(call, kErrBadHandle);
    return logged(call, driver_->downloadComplete(o->item));
}

Error CameraLayer::setPropertyEventHandler(Ref camera, std::uint32_t mask, PropertyEventHandler handler,
                                           void* context)
{
    const QString call = QStringLiteral("setPropertyEventHandler %1 %2").arg(ref(camera), hex(mask));
    const Object* o = find(camera, Kind::Camera);
    if (!o)
        return logged(call, kErrBadHandle);
    if (mask != kPropertyEventAll)
        return logged(call, kErrNotSupported);
    handlers_[o->device].property = handler;
    handlers_[o->device].propertyContext = context;
    return logged(call, kOk);
}

Error CameraLayer::setObjectEventHandler(Ref camera, std::uint32_t mask, ObjectEventHandler handler, void* context)
{
    const QString call = QStringLiteral("setObjectEventHandler %1 %2").arg(ref(camera), hex(mask));
    const Object* o = find(camera, Kind::Camera);
    if (!o)
        return logged(call, kErrBadHandle);
    if (mask != kObjectEventAll)
        return logged(call, kErrNotSupported);
    handlers_[o->device].object = handler;
    handlers_[o->device].objectContext = context;
    return logged(call, kOk);
}

Error CameraLayer::setCameraStateEventHandler(Ref camera, std::uint32_t mask, StateEventHandler handler,
                                              void* context)
{
    const QString call = QStringLiteral("setCameraStateEventHandler %1 %2").arg(ref(camera), hex(mask));
    const Object* o = find(camera, Kind::Camera);
    if (!o)
        return logged(call, kErrBadHandle);
    if (mask != kStateEventAll)
        return logged(call, kErrNotSupported);
    handlers_[o->device].state = handler;
    handlers_[o->device].stateContext = context;
    return logged(call, kOk);
}

void CameraLayer::pump()
{
    // A handler that runs a modal loop lets this timer fire again: events wait
    // until it has returned, so handlers never overlap.
    if (!started_ || delivering_)
        return;
    delivering_ = true;
    QList<DriverEvent> news;
    driver_->poll(&news);
    for (DriverEvent& e : news)
        queue_.push_back(std::move(e));
    while (started_ && !queue_.empty()) {
        const DriverEvent event = queue_.front();
        queue_.pop_front();
        deliver(event);
    }
    delivering_ = false;
}

void CameraLayer::deliver(const DriverEvent& event)
{
    const Handlers h = handlers_.value(event.device);
    const bool open = sessions_.contains(event.device);
    switch (event.kind) {
    case DriverEvent::Kind::Object: {
        if (!open || !h.object) {
            driver_->releaseItem(event.item);
            return;
        }
        Object item;
        item.kind = Kind::Item;
        item.device = event.device;
        item.item = event.item;
        const Ref r = add(std::move(item));
        h.object(event.event, r, h.objectContext);
        return;
    }
    case DriverEvent::Kind::Property:
        if (open && h.property)
            h.property(event.event, event.parameter, 0, h.propertyContext);
        return;
    case DriverEvent::Kind::State:
        if (!open)
            return;
        if (event.event == kStateEventShutdown) {
            // The camera is gone: nothing more to ask of it through these references.
            sessions_.remove(event.device);
            for (Object& o : objects_)
                if (o.kind == Kind::Camera && o.device == event.device)
                    o.gone = true;
        }
        if (h.state)
            h.state(event.event, event.parameter, h.stateContext);
        return;
    }
}

} // namespace cam
