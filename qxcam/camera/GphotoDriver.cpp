#include "qxcam/camera/GphotoDriver.h"

#include "qxcam/camera/GphotoTexts.h"

#include <gphoto2/gphoto2.h>

#include <QByteArray>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace cam {
namespace {

// Device ids: "port<TAB>model", as autodetection lists them.
QString deviceId(const char* port, const char* model)
{
    return QString::fromUtf8(port) + QLatin1Char('\t') + QString::fromUtf8(model);
}
QByteArray portOf(const QString& device) { return device.section(QLatin1Char('\t'), 0, 0).toUtf8(); }
QByteArray modelOf(const QString& device) { return device.section(QLatin1Char('\t'), 1).toUtf8(); }

struct WidgetDeleter {
    void operator()(CameraWidget* w) const { gp_widget_free(w); }
};
using WidgetPtr = std::unique_ptr<CameraWidget, WidgetDeleter>;

struct FileDeleter {
    void operator()(CameraFile* f) const { gp_file_unref(f); }
};

// The text of a widget's value, whatever its kind; nothing for buttons and dates.
std::optional<QString> widgetText(CameraWidget* widget)
{
    CameraWidgetType type;
    if (gp_widget_get_type(widget, &type) != GP_OK)
        return std::nullopt;
    switch (type) {
    case GP_WIDGET_TEXT:
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU: {
        const char* value = nullptr;
        if (gp_widget_get_value(widget, &value) != GP_OK || !value)
            return std::nullopt;
        return QString::fromUtf8(value);
    }
    case GP_WIDGET_RANGE: {
        float value = 0;
        if (gp_widget_get_value(widget, &value) != GP_OK)
            return std::nullopt;
        return QString::number(double(value));
    }
    case GP_WIDGET_TOGGLE: {
        int value = 0;
        if (gp_widget_get_value(widget, &value) != GP_OK)
            return std::nullopt;
        return QString::number(value);
    }
    default:
        return std::nullopt;
    }
}

// libgphoto2's progress and cancel callbacks, forwarded to the download's sink.
unsigned int progressStart(GPContext*, float target, const char*, void* data)
{
    static_cast<GphotoDriver*>(data)->activeTotal = std::uint64_t(std::max(0.0f, target));
    return 1;
}

void progressUpdate(GPContext*, unsigned int, float current, void* data)
{
    auto* driver = static_cast<GphotoDriver*>(data);
    if (driver->activeSink && !driver->activeSink->progress(std::uint64_t(std::max(0.0f, current)), driver->activeTotal))
        driver->cancelled = true;
}

void progressStop(GPContext*, unsigned int, void*) {}

GPContextFeedback cancelAsked(GPContext*, void* data)
{
    return static_cast<GphotoDriver*>(data)->cancelled ? GP_CONTEXT_FEEDBACK_CANCEL : GP_CONTEXT_FEEDBACK_OK;
}

// The download writes straight into the layer's file stream.
int handlerSize(void* priv, uint64_t* size)
{
    const int fd = static_cast<DownloadSink*>(priv)->fileDescriptor();
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    *size = end < 0 ? 0 : uint64_t(end);
    return GP_OK;
}
int handlerRead(void*, unsigned char*, uint64_t*) { return GP_ERROR_NOT_SUPPORTED; }
int handlerWrite(void* priv, unsigned char* data, uint64_t* len)
{
    return static_cast<DownloadSink*>(priv)->write(reinterpret_cast<const char*>(data), std::int64_t(*len))
               ? GP_OK
               : GP_ERROR_IO_WRITE;
}

} // namespace

Error GphotoDriver::fromGphoto(int result)
{
    switch (result) {
    case GP_OK: return kOk;
    case GP_ERROR_CAMERA_BUSY:
    case GP_ERROR_IO_USB_CLAIM: // another program holds the camera
    case GP_ERROR_IO_LOCK: return kErrBusy;
    case GP_ERROR_NOT_SUPPORTED: return kErrNotSupported;
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_UNKNOWN_PORT: return kErrDeviceNotFound;
    case GP_ERROR_IO:
    case GP_ERROR_IO_INIT:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_UPDATE:
    case GP_ERROR_IO_USB_CLEAR_HALT: return kErrDisconnected;
    case GP_ERROR_TIMEOUT:
    case GP_ERROR_CORRUPTED_DATA: return kErrTransfer;
    case GP_ERROR_CANCEL:
    case GP_ERROR_NO_SPACE: return kErrStreamFailure;
    case GP_ERROR_BAD_PARAMETERS: return kErrBadArgument;
    case GP_ERROR_FILE_NOT_FOUND:
    case GP_ERROR_DIRECTORY_NOT_FOUND: return kErrBadHandle;
    default: return kErrInternal;
    }
}

GphotoDriver::GphotoDriver() = default;

GphotoDriver::~GphotoDriver() { stop(); }

Error GphotoDriver::start()
{
    if (context_)
        return kOk;
    context_ = gp_context_new();
    if (!context_)
        return kErrInternal;
    gp_context_set_progress_funcs(context_, progressStart, progressUpdate, progressStop, this);
    gp_context_set_cancel_func(context_, cancelAsked, this);
    if (gp_abilities_list_new(&abilities_) != GP_OK || gp_abilities_list_load(abilities_, context_) < GP_OK
        || gp_port_info_list_new(&ports_) != GP_OK || gp_port_info_list_load(ports_) < GP_OK) {
        stop();
        return kErrInternal;
    }
    return kOk;
}

void GphotoDriver::stop()
{
    closeCamera();
    if (ports_)
        gp_port_info_list_free(ports_);
    if (abilities_)
        gp_abilities_list_free(abilities_);
    if (context_)
        gp_context_unref(context_);
    ports_ = nullptr;
    abilities_ = nullptr;
    context_ = nullptr;
}

void GphotoDriver::closeCamera()
{
    if (camera_) {
        gp_camera_exit(camera_, context_);
        gp_camera_unref(camera_);
    }
    camera_ = nullptr;
    session_.clear();
    items_.clear();
    halfPressed_ = false;
}

QStringList GphotoDriver::devices()
{
    QStringList out;
    if (!context_)
        return out;
    CameraList* list = nullptr;
    if (gp_list_new(&list) != GP_OK)
        return out;
    if (gp_camera_autodetect(list, context_) >= GP_OK) {
        for (int i = 0; i < gp_list_count(list); ++i) {
            const char* model = nullptr;
            const char* port = nullptr;
            if (gp_list_get_name(list, i, &model) == GP_OK && gp_list_get_value(list, i, &port) == GP_OK && model && port)
                out << deviceId(port, model);
        }
    }
    gp_list_free(list);
    return out;
}

Error GphotoDriver::deviceInfo(const QString& device, DeviceInfo* info)
{
    info->portName = portOf(device);
    info->description = modelOf(device);
    info->deviceSubType = 1; // libgphoto2 handles every camera alike: none needs the legacy lock
    info->reserved = 0;
    return kOk;
}

Error GphotoDriver::openSession(const QString& device)
{
    if (!context_)
        return kErrBadHandle;
    if (session_ == device)
        return kOk;
    closeCamera();
    Camera* camera = nullptr;
    int r = gp_camera_new(&camera);
    if (r != GP_OK)
        return fromGphoto(r);
    const int model = gp_abilities_list_lookup_model(abilities_, modelOf(device).constData());
    if (model >= 0) {
        CameraAbilities abilities;
        if (gp_abilities_list_get_abilities(abilities_, model, &abilities) == GP_OK)
            gp_camera_set_abilities(camera, abilities);
    }
    const int port = gp_port_info_list_lookup_path(ports_, portOf(device).constData());
    if (port >= 0) {
        GPPortInfo info;
        if (gp_port_info_list_get_info(ports_, port, &info) == GP_OK)
            gp_camera_set_port_info(camera, info);
    }
    r = gp_camera_init(camera, context_);
    if (r != GP_OK) {
        gp_camera_unref(camera);
        return fromGphoto(r);
    }
    camera_ = camera;
    session_ = device;
    return kOk;
}

Error GphotoDriver::closeSession(const QString& device)
{
    if (session_ != device)
        return kErrSessionNotOpen;
    closeCamera();
    return kOk;
}

Error GphotoDriver::checkSession(const QString& device) const
{
    if (!camera_ || session_ != device)
        return kErrDisconnected;
    return kOk;
}

Error GphotoDriver::readProperty(const QString& device, std::uint32_t id, QByteArray* value)
{
    if (const Error e = checkSession(device))
        return e;
    Error last = kErrNotSupported;
    for (const QString& name : gphoto_texts::configNames(id)) {
        CameraWidget* raw = nullptr;
        const int r = gp_camera_get_single_config(camera_, name.toUtf8().constData(), &raw, context_);
        if (r != GP_OK) {
            last = fromGphoto(r);
            continue;
        }
        const WidgetPtr widget(raw);
        if (id == kPropDateTime) {
            CameraWidgetType type;
            int seconds = 0;
            if (gp_widget_get_type(raw, &type) != GP_OK || type != GP_WIDGET_DATE
                || gp_widget_get_value(raw, &seconds) != GP_OK)
                return kErrNotSupported;
            // The camera's clock is local time; read it as such.
            const time_t t = time_t(seconds);
            struct tm local {};
            if (!localtime_r(&t, &local))
                return kErrInternal;
            CameraTime c;
            c.year = std::uint32_t(local.tm_year + 1900);
            c.month = std::uint32_t(local.tm_mon + 1);
            c.day = std::uint32_t(local.tm_mday);
            c.hour = std::uint32_t(local.tm_hour);
            c.minute = std::uint32_t(local.tm_min);
            c.second = std::uint32_t(local.tm_sec);
            *value = QByteArray(reinterpret_cast<const char*>(&c), sizeof c);
            return kOk;
        }
        const auto text = widgetText(raw);
        if (!text)
            return kErrNotSupported;
        if (id == kPropSaveTo && saveTo_ == kSaveToBoth && text->contains(QLatin1String("card"), Qt::CaseInsensitive)) {
            const std::uint32_t v = kSaveToBoth;
            *value = QByteArray(reinterpret_cast<const char*>(&v), 4);
            return kOk;
        }
        const std::uint32_t v = gphoto_texts::codeFromText(id, *text).value_or(gphoto_texts::kUnknownCode);
        *value = QByteArray(reinterpret_cast<const char*>(&v), 4);
        return kOk;
    }
    return last;
}

Error GphotoDriver::setChoice(const char* name, const QString& text)
{
    CameraWidget* raw = nullptr;
    int r = gp_camera_get_single_config(camera_, name, &raw, context_);
    if (r != GP_OK)
        return fromGphoto(r);
    const WidgetPtr widget(raw);
    QByteArray chosen = text.toUtf8();
    const int choices = gp_widget_count_choices(raw);
    for (int i = 0; i < choices; ++i) {
        const char* choice = nullptr;
        if (gp_widget_get_choice(raw, i, &choice) == GP_OK && choice
            && QString::fromUtf8(choice).compare(text, Qt::CaseInsensitive) == 0) {
            chosen = choice;
            break;
        }
    }
    r = gp_widget_set_value(raw, chosen.constData());
    if (r == GP_OK)
        r = gp_camera_set_single_config(camera_, name, raw, context_);
    return fromGphoto(r);
}

Error GphotoDriver::writeProperty(const QString& device, std::uint32_t id, const QByteArray& value)
{
    if (const Error e = checkSession(device))
        return e;
    if (id == kPropDateTime) {
        if (value.size() != int(sizeof(CameraTime)))
            return kErrBadArgument;
        CameraTime c;
        std::memcpy(&c, value.constData(), sizeof c);
        struct tm local {};
        local.tm_year = int(c.year) - 1900;
        local.tm_mon = int(c.month) - 1;
        local.tm_mday = int(c.day);
        local.tm_hour = int(c.hour);
        local.tm_min = int(c.minute);
        local.tm_sec = int(c.second);
        local.tm_isdst = -1;
        const time_t t = mktime(&local);
        if (t == time_t(-1))
            return kErrBadArgument;
        CameraWidget* raw = nullptr;
        int r = gp_camera_get_single_config(camera_, "datetime", &raw, context_);
        if (r != GP_OK)
            return fromGphoto(r);
        const WidgetPtr widget(raw);
        const int seconds = int(t);
        r = gp_widget_set_value(raw, &seconds);
        if (r == GP_OK)
            r = gp_camera_set_single_config(camera_, "datetime", raw, context_);
        return fromGphoto(r);
    }
    if (value.size() != 4)
        return kErrBadArgument;
    std::uint32_t code = 0;
    std::memcpy(&code, value.constData(), 4);
    const QString text = gphoto_texts::textFromCode(id, code);
    const QStringList names = gphoto_texts::configNames(id);
    if (text.isEmpty() || names.isEmpty())
        return kErrNotSupported;
    const Error e = setChoice(names.first().toUtf8().constData(), text);
    if (e == kOk && id == kPropSaveTo)
        saveTo_ = code;
    return e;
}

Error GphotoDriver::command(const QString& device, std::uint32_t command, std::int32_t parameter)
{
    if (const Error e = checkSession(device))
        return e;
    if (command != kCommandPressShutterButton)
        return kErrNotSupported;
    switch (parameter) {
    case kShutterCompletely:
        return fromGphoto(gp_camera_trigger_capture(camera_, context_));
    case kShutterHalfway: {
        Error e = setChoice("eosremoterelease", QStringLiteral("Press Half"));
        if (e != kOk) {
            CameraWidget* raw = nullptr;
            if (gp_camera_get_single_config(camera_, "autofocusdrive", &raw, context_) != GP_OK)
                return kErrNotSupported;
            const WidgetPtr widget(raw);
            const int on = 1;
            int r = gp_widget_set_value(raw, &on);
            if (r == GP_OK)
                r = gp_camera_set_single_config(camera_, "autofocusdrive", raw, context_);
            e = fromGphoto(r);
        }
        halfPressed_ = e == kOk;
        return e;
    }
    case kShutterOff:
        if (halfPressed_) {
            halfPressed_ = false;
            CameraWidget* raw = nullptr;
            if (gp_camera_get_single_config(camera_, "eosremoterelease", &raw, context_) == GP_OK) {
                gp_widget_free(raw);
                return setChoice("eosremoterelease", QStringLiteral("Release Half"));
            }
        }
        return kOk;
    default:
        return kErrNotSupported;
    }
}

Error GphotoDriver::statusCommand(const QString& device, std::uint32_t command, std::int32_t)
{
    if (const Error e = checkSession(device))
        return e;
    return command == kStatusUiLock || command == kStatusUiUnlock ? kOk : kErrNotSupported;
}

Error GphotoDriver::setCapacity(const QString& device, Capacity) { return checkSession(device); }

Error GphotoDriver::itemInfo(ItemId item, DirectoryItemInfo* info)
{
    const auto it = items_.constFind(item);
    if (it == items_.cend())
        return kErrBadHandle;
    if (!camera_)
        return kErrDisconnected;
    CameraFileInfo fileInfo;
    std::memset(&fileInfo, 0, sizeof fileInfo);
    const int r = gp_camera_file_get_info(camera_, it->folder.constData(), it->name.constData(), &fileInfo, context_);
    if (r != GP_OK)
        return fromGphoto(r);
    if (!(fileInfo.file.fields & GP_FILE_INFO_SIZE))
        return kErrNotSupported;
    *info = DirectoryItemInfo{};
    info->size = fileInfo.file.size;
    info->fileName = it->name;
    return kOk;
}

Error GphotoDriver::download(ItemId item, std::uint64_t, DownloadSink& sink)
{
    const auto it = items_.constFind(item);
    if (it == items_.cend())
        return kErrBadHandle;
    if (!camera_)
        return kErrDisconnected;
    CameraFileHandler handler{handlerSize, handlerRead, handlerWrite};
    CameraFile* raw = nullptr;
    if (gp_file_new_from_handler(&raw, &handler, &sink) != GP_OK)
        return kErrInternal;
    const std::unique_ptr<CameraFile, FileDeleter> file(raw);
    activeSink = &sink;
    activeTotal = 0;
    cancelled = false;
    const int r = gp_camera_file_get(camera_, it->folder.constData(), it->name.constData(), GP_FILE_TYPE_NORMAL, raw,
                                     context_);
    activeSink = nullptr;
    if (cancelled)
        return kErrStreamFailure;
    return fromGphoto(r);
}

Error GphotoDriver::downloadComplete(ItemId item)
{
    const auto it = items_.constFind(item);
    if (it == items_.cend())
        return kErrBadHandle;
    if (!camera_)
        return kErrDisconnected;
    if (saveTo_ != kSaveToHost)
        return kOk; // it stays on the card, as asked
    return fromGphoto(gp_camera_file_delete(camera_, it->folder.constData(), it->name.constData(), context_));
}

void GphotoDriver::releaseItem(ItemId item) { items_.remove(item); }

void GphotoDriver::poll(QList<DriverEvent>* events)
{
    if (!camera_)
        return;
    bool propertiesChanged = false;
    // A few events per round at most; each wait is short so that the window keeps answering.
    for (int round = 0; round < 8 && camera_; ++round) {
        CameraEventType type = GP_EVENT_TIMEOUT;
        void* data = nullptr;
        const int r = gp_camera_wait_for_event(camera_, 2, &type, &data, context_);
        if (r != GP_OK) {
            std::free(data);
            if (fromGphoto(r) == kErrDisconnected || r == GP_ERROR_IO_USB_FIND) {
                events->append({DriverEvent::Kind::State, session_, kStateEventShutdown, 0, 0});
                closeCamera();
            }
            break;
        }
        if (type == GP_EVENT_FILE_ADDED && data) {
            const auto* path = static_cast<const CameraFilePath*>(data);
            const ItemId id = nextItem_++;
            items_.insert(id, ItemPath{QByteArray(path->folder), QByteArray(path->name)});
            events->append({DriverEvent::Kind::Object, session_, kObjectEventDirItemRequestTransfer, 0, id});
        } else if (type == GP_EVENT_UNKNOWN && data
                   && QByteArray(static_cast<const char*>(data)).contains("roperty")) {
            propertiesChanged = true;
        }
        std::free(data);
        if (type == GP_EVENT_TIMEOUT)
            break;
    }
    if (propertiesChanged && camera_)
        events->append({DriverEvent::Kind::Property, session_, kPropertyEventPropertyChanged, 0, 0});
}

} // namespace cam
