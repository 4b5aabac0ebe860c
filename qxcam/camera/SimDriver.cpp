/*
 * Simulates cameras from a folder. Text commands written to the folder's commands file, or to a
 * named pipe of that name, are read on construction, start, devices and poll, and change the
 * simulated properties, clock, connection, queued failures and shots. openSession and the
 * property, command and capacity calls first pass reach, which needs start, a connected listed
 * device and no remaining busy count. A triggered shot waits in pending_ until poll finds it due;
 * it is then logged to camera.log and, with a session open and save-to naming the computer,
 * becomes an item whose fixture bytes download in chunks.
 */
#include "qxcam/camera/SimDriver.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cam {
namespace {

// Text beginning "0x" or "0X" is read as hexadecimal, anything else as decimal; text that does not
// parse fails.
bool parseNumber(const QString& text, quint64* value)
{
    bool ok = false;
    *value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                       : text.toULongLong(&ok, 10);
    return ok;
}

QByteArray timeBytes(const QDateTime& t)
{
    const CameraTime c = cameraTimeOf(t);
    // The property value is the raw bytes of a CameraTime, the same layout writeProperty copies
    // back.
    return QByteArray(reinterpret_cast<const char*>(&c), sizeof c);
}

// For example camera 2 of folder F is "sim:F#2"; devices and deviceInfo both rely on this form.
QString deviceName(const QString& dir, int n) { return QStringLiteral("sim:%1#%2").arg(dir).arg(n); }

} // namespace

SimDriver::SimDriver(const QString& folder)
    : dir_(QDir(folder).absolutePath())
{
    // uptime_ times when shots fall due; clockBase_ plus clockSince_ make the simulated camera
    // clock.
    uptime_.start();
    clockBase_ = QDateTime::currentDateTime();
    clockSince_.start();
    props_ = {
        {kPropBatteryLevel, 75},
        {kPropSaveTo, kSaveToCamera},
        {kPropWhiteBalance, 0},
        {kPropColorTemperature, 5200},
        {kPropIso, 0x48},
        {kPropAv, 0x30},
        {kPropTv, 0x70},
        {kPropExposureCompensation, 0},
    };
    // A log that fails to open is tolerated; note then writes nothing.
    cameraLog_.setFileName(dir_ + QStringLiteral("/camera.log"));
    (void)cameraLog_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);

    const QString commandsPath = dir_ + QStringLiteral("/commands");
    struct stat st {};
    // A named pipe is opened non-blocking so reads return at once when nothing has been sent; a
    // plain file is instead reopened on each pass and read from the last offset.
    if (::stat(QFile::encodeName(commandsPath).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
        fifo_ = ::open(QFile::encodeName(commandsPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    else
        commands_.setFileName(commandsPath);
    // Commands already waiting apply before start.
    readCommands();
}

SimDriver::~SimDriver()
{
    if (fifo_ >= 0)
        ::close(fifo_);
}

QString SimDriver::callLogPath() const { return dir_ + QStringLiteral("/calls.log"); }

void SimDriver::note(const QString& line)
{
    if (cameraLog_.isOpen()) {
        cameraLog_.write(line.toUtf8() + '\n');
        cameraLog_.flush();
    }
}

void SimDriver::readCommands()
{
    QByteArray fresh;
    if (fifo_ >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fifo_, buffer, sizeof buffer);
            if (n > 0) {
                fresh.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // nothing more now (EAGAIN), or every writer has closed it (0)
        }
    } else if (commands_.open(QIODevice::ReadOnly)) {
        if (commands_.size() < commandsOffset_)
            commandsOffset_ = 0; // the file was started afresh
        commands_.seek(commandsOffset_);
        fresh = commands_.readAll();
        commandsOffset_ += fresh.size();
        commands_.close();
    }
    // A line without its newline stays in partial_ until the rest arrives: "busy 2\nsho" applies
    // busy 2 and keeps "sho".
    partial_ += fresh;
    qsizetype end;
    while ((end = partial_.indexOf('\n')) >= 0) {
        const QByteArray line = partial_.left(end);
        partial_.remove(0, end + 1);
        apply(QString::fromUtf8(line));
    }
}

void SimDriver::apply(const QString& rawLine)
{
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // Blank lines and lines starting with '#' are skipped.
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
        return;
    // The command word is the first blank-separated field and rest is what follows minus one
    // blank, so "shoot My Shot.JPG" gives "My Shot.JPG", and a bare "shoot" gives an empty rest,
    // which names the shot automatically.
    const QString word = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // The rest of the line as written (shot names may hold blanks).
    const QString rest = line.mid(line.indexOf(word) + word.size()).mid(1);
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto number = [&](int i, quint64* v) { return i < args.size() && parseNumber(args.at(i), v); };
    quint64 a = 0, b = 0;

    if (word == QLatin1String("shoot")) {
        shoot(rest.toUtf8(), 0);
    } else if (word == QLatin1String("fixture") && !rest.isEmpty()) {
        fixture_ = rest;
    } else if (word == QLatin1String("prop") && number(0, &a) && number(1, &b) && a != kPropDateTime) {
        // Any id may be set this way, even one writeProperty refuses as unknown; date and time go
        // through the clock command instead. A changed-property event is queued only while a
        // session is open.
        props_[std::uint32_t(a)] = std::uint32_t(b);
        if (!sessionDevice_.isEmpty())
            events_.push_back({DriverEvent::Kind::Property, sessionDevice_, kPropertyEventPropertyChanged,
                               std::uint32_t(a), 0});
    } else if (word == QLatin1String("clock") && args.size() == 6) {
        quint64 f[6];
        bool ok = true;
        for (int i = 0; i < 6; ++i)
            ok = ok && number(i, &f[i]);
        // Six numbers set the clock and stop it; a field that does not parse, or an invalid date
        // or time, leaves the clock unchanged.
        const QDateTime t{QDate(int(f[0]), int(f[1]), int(f[2])), QTime(int(f[3]), int(f[4]), int(f[5]))};
        if (!ok || !t.isValid()) {
            note(QStringLiteral("ignored ") + line);
            return;
        }
        clockBase_ = t;
        clockSince_.restart();
        clockRunning_ = false;
    } else if (word == QLatin1String("clock") && rest == QLatin1String("run")) {
        // The current reading becomes the new base, so the clock resumes from what it shows now.
        clockBase_ = clockNow();
        clockSince_.restart();
        clockRunning_ = true;
    } else if (word == QLatin1String("clock") && rest == QLatin1String("freeze")) {
        // clockSince_ is not restarted here because clockNow ignores it while stopped.
        clockBase_ = clockNow();
        clockRunning_ = false;
    } else if (word == QLatin1String("clock") && args.size() == 2 && args.at(0) == QLatin1String("fail")) {
        // Only the named direction fails; any other word, such as "none", clears both.
        clockReadFails_ = args.at(1) == QLatin1String("read");
        clockWriteFails_ = args.at(1) == QLatin1String("write");
    } else if (word == QLatin1String("busy") && number(0, &a)) {
        // The next n calls that reach the busy check fail with kErrBusy.
        busy_ = int(a);
    } else if (word == QLatin1String("disconnect")) {
        connected_ = false;
        // Shots not yet due are dropped and the session ends with a shutdown event; items already
        // offered remain, but their calls report kErrDisconnected.
        pending_.clear();
        if (!sessionDevice_.isEmpty()) {
            events_.push_back({DriverEvent::Kind::State, sessionDevice_, kStateEventShutdown, 0, 0});
            sessionDevice_.clear();
        }
    } else if (word == QLatin1String("connect")) {
        // Reconnecting does not reopen a session.
        connected_ = true;
    } else if (word == QLatin1String("warn")) {
        if (!sessionDevice_.isEmpty())
            events_.push_back({DriverEvent::Kind::State, sessionDevice_, kStateEventWillSoonShutDown, 0, 0});
    } else if (word == QLatin1String("delay") && number(0, &a)) {
        // Extra wait added to shutter-triggered shots; shots from the shoot command are due at
        // once.
        delayMs_ = qint64(a);
    } else if (word == QLatin1String("chunk") && number(0, &a) && a > 0) {
        chunk_ = qint64(a);
    } else if (word == QLatin1String("fail") && number(0, &a)) {
        // Arms a break at that byte offset for the next download only; download resets it to -1.
        failAt_ = qint64(a);
    } else if (word == QLatin1String("cameras") && number(0, &a)) {
        cameraCount_ = int(a);
    } else if (word == QLatin1String("subtype") && number(0, &a)) {
        subType_ = std::uint32_t(a);
    } else if (word == QLatin1String("description") && !rest.isEmpty()) {
        description_ = rest.toUtf8();
    } else {
        note(QStringLiteral("ignored ") + line);
    }
}

QDateTime SimDriver::clockNow() const
{
    // Running, the clock advances by the milliseconds since the base was set; stopped, it shows
    // the base.
    return clockRunning_ ? clockBase_.addMSecs(clockSince_.elapsed()) : clockBase_;
}

QByteArray SimDriver::fixtureBytes() const
{
    // The fixture name is relative to the folder; while it cannot be read, shots offered get no
    // bytes.
    QFile f(QDir(dir_).absoluteFilePath(fixture_));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SimDriver::shoot(const QByteArray& givenName, qint64 delayMs)
{
    if (!connected_)
        return;
    // Unnamed shots become IMG_0001.JPG, IMG_0002.JPG and so on; named shots do not advance the
    // counter. A camera that is not connected takes no shot.
    const QByteArray name = givenName.isEmpty() ? QByteArray("IMG_") + QByteArray::number(++shotCounter_).rightJustified(4, '0') + ".JPG"
                                                : givenName;
    pending_.push_back({uptime_.elapsed() + delayMs, name});
}

Error SimDriver::reach(const QString& device)
{
    // Checks run in this order, so before start every caller sees kErrBadHandle even when
    // disconnected, and a busy count is used up only by calls that passed the other checks.
    if (!started_)
        return kErrBadHandle;
    if (!connected_ || !devices().contains(device))
        return kErrDisconnected;
    if (busy_ > 0) {
        --busy_;
        return kErrBusy;
    }
    return kOk;
}

Error SimDriver::start()
{
    // Commands written before start apply first.
    readCommands();
    started_ = true;
    return kOk;
}

void SimDriver::stop()
{
    started_ = false;
    // Pending shots and offered items survive a stop.
    sessionDevice_.clear();
    events_.clear();
}

QStringList SimDriver::devices()
{
    // Reading first lets a just-written "cameras" or "connect" take effect in this listing.
    readCommands();
    QStringList out;
    if (connected_)
        for (int i = 1; i <= cameraCount_; ++i)
            out << deviceName(dir_, i);
    return out;
}

Error SimDriver::deviceInfo(const QString& device, DeviceInfo* info)
{
    if (!connected_ || !devices().contains(device))
        return kErrDisconnected;
    info->portName = QFile::encodeName(device);
    // The first camera keeps the description as given; camera 2 gets it followed by " 2", and so
    // on.
    info->description = device == deviceName(dir_, 1) ? description_ : description_ + " " + device.section(QLatin1Char('#'), -1).toUtf8();
    info->deviceSubType = subType_;
    info->reserved = 0;
    return kOk;
}

Error SimDriver::openSession(const QString& device)
{
    if (const Error e = reach(device))
        return e;
    // Only one session is kept; opening another device replaces it.
    sessionDevice_ = device;
    return kOk;
}

Error SimDriver::closeSession(const QString& device)
{
    // The session is cleared even while disconnected, and the disconnection is then reported.
    if (sessionDevice_ == device)
        sessionDevice_.clear();
    if (!connected_)
        return kErrDisconnected;
    return kOk;
}

Error SimDriver::readProperty(const QString& device, std::uint32_t id, QByteArray* value)
{
    if (const Error e = reach(device))
        return e;
    if (id == kPropDateTime) {
        if (clockReadFails_)
            return kErrInternal;
        *value = timeBytes(clockNow());
        return kOk;
    }
    if (!props_.contains(id))
        return kErrNotSupported;
    // The value is the four bytes of the 32-bit code in host byte order.
    const std::uint32_t v = props_.value(id);
    *value = QByteArray(reinterpret_cast<const char*>(&v), 4);
    return kOk;
}

Error SimDriver::writeProperty(const QString& device, std::uint32_t id, const QByteArray& value)
{
    if (const Error e = reach(device))
        return e;
    if (id == kPropDateTime) {
        if (value.size() != int(sizeof(CameraTime)))
            return kErrBadArgument;
        if (clockWriteFails_)
            return kErrInternal;
        CameraTime c;
        std::memcpy(&c, value.constData(), sizeof c);
        // Same field layout as timeBytes produces.
        const QDateTime t{QDate(int(c.year), int(c.month), int(c.day)), QTime(int(c.hour), int(c.minute), int(c.second))};
        if (!t.isValid())
            return kErrBadArgument;
        clockBase_ = t;
        // Sets the clock without changing whether it runs, so a stopped clock then shows exactly
        // the written time.
        clockSince_.restart();
        return kOk;
    }
    if (value.size() != 4)
        return kErrBadArgument;
    std::uint32_t v = 0;
    std::memcpy(&v, value.constData(), 4);
    // Save-to accepts only codes from kSaveToCamera through kSaveToBoth.
    if (id == kPropSaveTo && (v < kSaveToCamera || v > kSaveToBoth))
        return kErrBadArgument;
    // Unlike the prop command, writing cannot add a property id.
    if (!props_.contains(id))
        return kErrNotSupported;
    props_[id] = v;
    return kOk;
}

Error SimDriver::command(const QString& device, std::uint32_t command, std::int32_t parameter)
{
    if (const Error e = reach(device))
        return e;
    if (command != kCommandPressShutterButton)
        return kErrNotSupported;
    // Only a full press takes a shot, after the configured delay; release and half press succeed
    // and do nothing.
    if (parameter == kShutterCompletely)
        shoot({}, delayMs_);
    else if (parameter != kShutterOff && parameter != kShutterHalfway)
        return kErrNotSupported;
    return kOk;
}

Error SimDriver::statusCommand(const QString& device, std::uint32_t command, std::int32_t)
{
    if (const Error e = reach(device))
        return e;
    // Only the user-interface lock and unlock are accepted; the parameter is ignored.
    return command == kStatusUiLock || command == kStatusUiUnlock ? kOk : kErrNotSupported;
}

Error SimDriver::setCapacity(const QString& device, Capacity)
{
    return reach(device);
}

Error SimDriver::itemInfo(ItemId id, DirectoryItemInfo* info)
{
    const auto it = items_.constFind(id);
    // An unknown item is reported before a lost connection.
    if (it == items_.cend())
        return kErrBadHandle;
    if (!connected_)
        return kErrDisconnected;
    *info = DirectoryItemInfo{};
    // The size is that of the fixture bytes read when the shot was offered.
    info->size = std::uint64_t(it->data.size());
    info->fileName = it->name;
    return kOk;
}

Error SimDriver::download(ItemId id, std::uint64_t size, DownloadSink& sink)
{
    const auto it = items_.constFind(id);
    if (it == items_.cend())
        return kErrBadHandle;
    if (!connected_)
        return kErrDisconnected;
    const QByteArray data = it->data;
    // total is the smaller of the requested size and the item's size, so a larger request ends
    // early without error.
    const qint64 total = qint64(std::min<std::uint64_t>(size, std::uint64_t(data.size())));
    const qint64 breakAt = failAt_;
    failAt_ = -1;
    qint64 done = 0;
    sink.progress(0, std::uint64_t(total));
    // Worked: 10000 bytes with chunk 4096 and a break at 5000 write 4096, shorten the second chunk
    // to 904, reach 5000 and return kErrTransfer with exactly 5000 bytes delivered. A break at 0
    // fails before any write; a zero total gives only the first progress call.
    while (done < total) {
        qint64 n = std::min(chunk_, total - done);
        if (breakAt >= 0 && done + n > breakAt)
            n = std::max<qint64>(0, breakAt - done);
        if (n > 0 && !sink.write(data.constData() + done, n))
            return kErrStreamFailure;
        done += n;
        if (breakAt >= 0 && done >= breakAt)
            return kErrTransfer;
        // A progress callback returning false ends the transfer as a stream failure.
        if (!sink.progress(std::uint64_t(done), std::uint64_t(total)))
            return kErrStreamFailure;
    }
    return kOk;
}

Error SimDriver::downloadComplete(ItemId id)
{
    auto it = items_.find(id);
    if (it == items_.end())
        return kErrBadHandle;
    if (!connected_)
        return kErrDisconnected;
    // Repeated confirmations succeed but log "released" only once.
    if (!it->completed) {
        it->completed = true;
        note(QStringLiteral("released ") + QString::fromUtf8(it->name));
    }
    return kOk;
}

void SimDriver::releaseItem(ItemId id)
{
    const auto it = items_.constFind(id);
    if (it == items_.cend())
        return;
    // A shot the camera kept only for the computer stays in its memory until
    // a download is confirmed; one also on the card is safe there anyway.
    if (!it->completed && it->saveTo == kSaveToHost)
        note(QStringLiteral("held ") + QString::fromUtf8(it->name));
    items_.erase(it);
}

void SimDriver::poll(QList<DriverEvent>* events)
{
    readCommands();
    const qint64 now = uptime_.elapsed();
    // Shots are taken in queue order, so a shot due earlier but queued behind a later one waits
    // for it.
    while (!pending_.empty() && pending_.front().dueMs <= now) {
        const PendingShot shot = pending_.front();
        pending_.pop_front();
        // The save-to setting is read when the shot falls due, not when it was triggered.
        const std::uint32_t saveTo = props_.value(kPropSaveTo);
        if (saveTo == kSaveToCamera || saveTo == kSaveToBoth)
            note(QStringLiteral("card ") + QString::fromUtf8(shot.name));
        // With no session open, a shot meant only for the computer leaves no log line and no item.
        if ((saveTo == kSaveToHost || saveTo == kSaveToBoth) && !sessionDevice_.isEmpty()) {
            const ItemId id = nextItem_++;
            items_.insert(id, Item{shot.name, fixtureBytes(), false, saveTo});
            note(QStringLiteral("offer ") + QString::fromUtf8(shot.name));
            events_.push_back({DriverEvent::Kind::Object, sessionDevice_, kObjectEventDirItemRequestTransfer, 0, id});
        }
    }
    // Queued events go out in the order they arose.
    while (!events_.empty()) {
        events->append(events_.front());
        events_.pop_front();
    }
}

} // namespace cam
