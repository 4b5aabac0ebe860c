// The camera layer itself over the simulated camera: references that went
// stale, event delivery that never overlaps, the file stream that only ever
// shows complete shots, downloads with progress and cancel, and the commands
// read from a FIFO.
#include "platform/file_kinds.h"
#include "platform/folder_watcher.h"
#include "platform/temp_files.h"
#include "qxcam/camera/CameraLayer.h"
#include "qxcam/camera/FileStream.h"
#include "qxcam/camera/SimDriver.h"
#include "tests/support/photo_factory.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace cam;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Layer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        dir = root.path() + QStringLiteral("/camara");
        out = root.path() + QStringLiteral("/out");
        QDir().mkpath(dir);
        QDir().mkpath(out);
        fixture = QByteArray(10000, '\0');
        for (int i = 0; i < fixture.size(); ++i)
            fixture[i] = char(i * 7);
        QFile f(dir + QStringLiteral("/fixture.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture);
    }

    void command(const QString& line)
    {
        QFile f(dir + QStringLiteral("/commands"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(line.toUtf8() + '\n');
    }

    // A layer with a session open on the first camera; camera() is its reference.
    void open(std::uint32_t saveTo = kSaveToHost)
    {
        layer = std::make_unique<CameraLayer>(std::make_unique<SimDriver>(dir));
        ASSERT_EQ(layer->startSdk(), kOk);
        Ref list = 0;
        ASSERT_EQ(layer->cameraList(&list), kOk);
        ASSERT_EQ(layer->childAtIndex(list, 0, &cameraRef), kOk);
        ASSERT_EQ(layer->release(list), kOk);
        ASSERT_EQ(layer->setObjectEventHandler(cameraRef, kObjectEventAll, &Layer::onObject, this), kOk);
        ASSERT_EQ(layer->openSession(cameraRef), kOk);
        ASSERT_EQ(layer->setPropertyData(cameraRef, kPropSaveTo, 0, 4, &saveTo), kOk);
    }

    // The next shot the camera offers.
    Ref nextShot(const QString& name = QStringLiteral("IMG_0001.JPG"))
    {
        items.clear();
        command(QStringLiteral("shoot ") + name);
        layer->pumpNow();
        return items.isEmpty() ? 0 : items.front();
    }

    static Error onObject(std::uint32_t, Ref item, void* context)
    {
        static_cast<Layer*>(context)->items << item;
        return kOk;
    }

    QTemporaryDir root;
    QString dir;
    QString out;
    QByteArray fixture;
    std::unique_ptr<CameraLayer> layer;
    Ref cameraRef = 0;
    QList<Ref> items;
};

TEST_F(Layer, CallsBeforeStartOnReleasedAndAfterEndAnswerBadHandle)
{
    layer = std::make_unique<CameraLayer>(std::make_unique<SimDriver>(dir));
    std::uint32_t value = 0, type = 0, size = 0;
    Ref list = 0;
    EXPECT_EQ(layer->cameraList(&list), kErrBadHandle);
    EXPECT_EQ(layer->getPropertyData(1, kPropIso, 0, 4, &value), kErrBadHandle);
    EXPECT_EQ(layer->endSdk(), kErrBadHandle);

    open();
    EXPECT_EQ(layer->propertySize(cameraRef, kPropIso, 0, &type, &size), kOk);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(layer->release(12345), kErrBadHandle);
    EXPECT_EQ(layer->download(cameraRef, 10, cameraRef), kErrBadHandle); // a camera is no item
    EXPECT_EQ(layer->endSdk(), kOk);
    EXPECT_EQ(layer->getPropertyData(cameraRef, kPropIso, 0, 4, &value), kErrBadHandle);
    EXPECT_EQ(layer->closeSession(cameraRef), kErrBadHandle);
    EXPECT_EQ(layer->sendCommand(cameraRef, kCommandPressShutterButton, kShutterCompletely), kErrBadHandle);

    // A new start hands out new references; the old ones stay dead.
    ASSERT_EQ(layer->startSdk(), kOk);
    ASSERT_EQ(layer->cameraList(&list), kOk);
    Ref again = 0;
    ASSERT_EQ(layer->childAtIndex(list, 0, &again), kOk);
    EXPECT_NE(again, cameraRef);
    EXPECT_EQ(layer->deviceInfo(cameraRef, nullptr), kErrBadHandle);
}

TEST_F(Layer, CallsNeedAnOpenSessionAndBufferRoom)
{
    layer = std::make_unique<CameraLayer>(std::make_unique<SimDriver>(dir));
    ASSERT_EQ(layer->startSdk(), kOk);
    Ref list = 0, camera = 0;
    ASSERT_EQ(layer->cameraList(&list), kOk);
    ASSERT_EQ(layer->childAtIndex(list, 0, &camera), kOk);
    EXPECT_EQ(layer->childAtIndex(list, 1, &camera), kErrDeviceNotFound);
    ASSERT_EQ(layer->childAtIndex(list, 0, &camera), kOk);
    std::uint32_t value = 0;
    EXPECT_EQ(layer->getPropertyData(camera, kPropIso, 0, 4, &value), kErrSessionNotOpen);
    ASSERT_EQ(layer->openSession(camera), kOk);
    CameraTime clock;
    EXPECT_EQ(layer->getPropertyData(camera, kPropDateTime, 0, 4, &clock), kErrBadArgument); // 28 bytes do not fit in 4
    EXPECT_EQ(layer->getPropertyData(camera, kPropDateTime, 0, sizeof clock, &clock), kOk);
    EXPECT_EQ(layer->getPropertyData(camera, 0x999, 0, 4, &value), kErrNotSupported);
    EXPECT_EQ(layer->setObjectEventHandler(camera, 0x201, &Layer::onObject, this), kErrNotSupported);
}

TEST_F(Layer, CompleteDownloadAppearsUnderItsNameOnly)
{
    open();
    const Ref item = nextShot();
    ASSERT_NE(item, 0u);
    DirectoryItemInfo info;
    ASSERT_EQ(layer->directoryItemInfo(item, &info), kOk);
    EXPECT_EQ(info.size, std::uint64_t(fixture.size()));
    EXPECT_EQ(info.fileName, QByteArray("IMG_0001.JPG"));

    const QString target = out + QStringLiteral("/shot.JPG");
    Ref stream = 0;
    ASSERT_EQ(layer->createFileStream(target, kCreateAlways, kAccessReadWrite, &stream), kOk);
    // While downloading, only a hidden temporary name that no photo mask matches is in the folder.
    const QStringList during = QDir(out).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(plat::isTempFileName(during.front())) << during.front().toStdString();
    // Held while it is written: a sweep of the folder (the main window opening it) keeps it.
    EXPECT_EQ(plat::sweepTempFiles(out), 0);
    plat::FolderWatcher watcher;
    watcher.setFileTypeMask(plat::FolderWatcher::splitMask(plat::photoMaskPatterns()));
    EXPECT_FALSE(watcher.matchesMask(during.front())) << during.front().toStdString();

    ASSERT_EQ(layer->download(item, info.size, stream), kOk);
    EXPECT_EQ(readAll(target), fixture);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("shot.JPG")});
    // A new shot is a file like any other: not the temporary file's private permissions.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(layer->download(item, info.size, stream), kErrStreamFailure); // a stream is written once
    EXPECT_EQ(layer->release(stream), kOk);
    EXPECT_EQ(readAll(target), fixture); // releasing a completed stream keeps the file
}

TEST_F(Layer, ShortOrBrokenDownloadsLeaveNothing)
{
    open();
    command(QStringLiteral("chunk 1000"));
    const QString target = out + QStringLiteral("/shot.JPG");
    {
        const Ref item = nextShot();
        Ref stream = 0;
        ASSERT_EQ(layer->createFileStream(target, kCreateAlways, kAccessReadWrite, &stream), kOk);
        EXPECT_EQ(layer->download(item, std::uint64_t(fixture.size() - 1), stream), kErrStreamFailure);
        layer->release(stream);
        layer->release(item);
    }
    {
        command(QStringLiteral("fail 4321"));
        const Ref item = nextShot();
        Ref stream = 0;
        ASSERT_EQ(layer->createFileStream(target, kCreateAlways, kAccessReadWrite, &stream), kOk);
        EXPECT_EQ(layer->download(item, std::uint64_t(fixture.size()), stream), kErrTransfer);
        layer->release(stream);
        layer->release(item);
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Layer, StreamDroppedBeforeItsDownloadRemovesItsTemporaryFile)
{
    open();
    Ref stream = 0;
    ASSERT_EQ(layer->createFileStream(out + QStringLiteral("/shot.JPG"), kCreateAlways, kAccessReadWrite, &stream), kOk);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 1);
    layer->endSdk();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Layer, StreamsInAMissingFolderFail)
{
    open();
    Ref stream = 0;
    EXPECT_EQ(layer->createFileStream(out + QStringLiteral("/nope/shot.JPG"), kCreateAlways, kAccessReadWrite, &stream),
              kErrStreamFailure);
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(layer->createFileStream(out + QStringLiteral("/shot.JPG"), 2, kAccessReadWrite, &stream), kErrNotSupported);
}

struct Progress {
    QList<std::uint32_t> seen;
    std::uint32_t cancelAt = 101;
};

Error onProgress(std::uint32_t percent, void* context, bool* cancel)
{
    auto* p = static_cast<Progress*>(context);
    p->seen << percent;
    *cancel = percent >= p->cancelAt;
    return kOk;
}

TEST_F(Layer, ProgressClimbsToAHundredAndCancelStopsTheDownload)
{
    open();
    command(QStringLiteral("chunk 1000"));
    const QString target = out + QStringLiteral("/shot.JPG");
    Progress progress;
    {
        const Ref item = nextShot();
        Ref stream = 0;
        ASSERT_EQ(layer->createFileStream(target, kCreateAlways, kAccessReadWrite, &stream), kOk);
        ASSERT_EQ(layer->setProgressCallback(stream, onProgress, kProgressPeriodically, &progress), kOk);
        ASSERT_EQ(layer->download(item, std::uint64_t(fixture.size()), stream), kOk);
        EXPECT_EQ(progress.seen, (QList<std::uint32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        layer->release(stream);
        layer->release(item);
    }
    QFile::remove(target);
    progress = Progress{{}, 50};
    const Ref item = nextShot();
    Ref stream = 0;
    ASSERT_EQ(layer->createFileStream(target, kCreateAlways, kAccessReadWrite, &stream), kOk);
    ASSERT_EQ(layer->setProgressCallback(stream, onProgress, kProgressPeriodically, &progress), kOk);
    EXPECT_EQ(layer->download(item, std::uint64_t(fixture.size()), stream), kErrStreamFailure);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A property handler that runs the delivery again from inside, as a modal
// message box shown from a handler would.
struct Reentry {
    CameraLayer* layer = nullptr;
    int depth = 0;
    int deepest = 0;
    int calls = 0;
};

Error reenteringHandler(std::uint32_t, std::uint32_t, std::uint32_t, void* context)
{
    auto* r = static_cast<Reentry*>(context);
    ++r->calls;
    ++r->depth;
    r->deepest = std::max(r->deepest, r->depth);
    r->layer->pumpNow();
    --r->depth;
    return kOk;
}

TEST_F(Layer, HandlersNeverOverlap)
{
    open();
    Reentry reentry{layer.get()};
    ASSERT_EQ(layer->setPropertyEventHandler(cameraRef, kPropertyEventAll, reenteringHandler, &reentry), kOk);
    command(QStringLiteral("prop 0x402 0x50"));
    command(QStringLiteral("prop 0x405 0x38"));
    layer->pumpNow();
    EXPECT_EQ(reentry.deepest, 1);
    EXPECT_EQ(reentry.calls, 3); // the session's opening, then the two changes, one after the other
}

TEST_F(Layer, EventsAreDeliveredByTheTimerOnTheirOwn)
{
    open();
    command(QStringLiteral("shoot IMG_0009.JPG"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !items.isEmpty(); }, 5000));
}

TEST_F(Layer, CameraSwitchedOffMakesItsReferencesDisconnected)
{
    open();
    int shutdowns = 0;
    ASSERT_EQ(layer->setCameraStateEventHandler(
                  cameraRef, kStateEventAll,
                  [](std::uint32_t event, std::uint32_t, void* c) {
                      if (event == kStateEventShutdown)
                          ++*static_cast<int*>(c);
                      return kOk;
                  },
                  &shutdowns),
              kOk);
    command(QStringLiteral("disconnect"));
    layer->pumpNow();
    EXPECT_EQ(shutdowns, 1);
    std::uint32_t value = 0;
    EXPECT_EQ(layer->getPropertyData(cameraRef, kPropIso, 0, 4, &value), kErrDisconnected);
    EXPECT_EQ(layer->openSession(cameraRef), kErrDisconnected);
    Ref list = 0;
    std::uint32_t count = 9;
    ASSERT_EQ(layer->cameraList(&list), kOk);
    EXPECT_EQ(layer->childCount(list, &count), kOk);
    EXPECT_EQ(count, 0u);
    // Back again: a fresh reference works, the old one stays dead.
    command(QStringLiteral("connect"));
    ASSERT_EQ(layer->cameraList(&list), kOk);
    Ref again = 0;
    ASSERT_EQ(layer->childAtIndex(list, 0, &again), kOk);
    EXPECT_EQ(layer->openSession(again), kOk);
    EXPECT_EQ(layer->getPropertyData(again, kPropIso, 0, 4, &value), kOk);
    EXPECT_EQ(layer->getPropertyData(cameraRef, kPropIso, 0, 4, &value), kErrDisconnected);
}

TEST_F(Layer, ShotsWithoutAHandlerAreLetGo)
{
    open();
    ASSERT_EQ(layer->setObjectEventHandler(cameraRef, kObjectEventAll, nullptr, nullptr), kOk);
    command(QStringLiteral("shoot IMG_0001.JPG"));
    layer->pumpNow();
    EXPECT_TRUE(readAll(dir + QStringLiteral("/camera.log")).contains("held IMG_0001.JPG"));
}

TEST_F(Layer, CommandsComeThroughAFifoToo)
{
    const QByteArray fifo = QFile::encodeName(dir + QStringLiteral("/commands"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    open();
    // A writer that stays open, as a shell's "exec 3>commands" would.
    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const QByteArray lines = "shoot IMG_00";
    ASSERT_EQ(::write(writer, lines.constData(), size_t(lines.size())), lines.size());
    layer->pumpNow();
    EXPECT_TRUE(items.isEmpty()); // half a line waits for its end
    ASSERT_EQ(::write(writer, "42.JPG\n", 7), 7);
    layer->pumpNow();
    ASSERT_EQ(items.size(), 1);
    DirectoryItemInfo info;
    ASSERT_EQ(layer->directoryItemInfo(items.front(), &info), kOk);
    EXPECT_EQ(info.fileName, QByteArray("IMG_0042.JPG"));
    ::close(writer);
}

TEST_F(Layer, CallLogNamesEveryCallAndItsResult)
{
    open();
    const QString log = QString::fromUtf8(readAll(dir + QStringLiteral("/calls.log")));
    EXPECT_TRUE(log.startsWith(QLatin1String("startSdk -> 0x0\ncameraList #"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("setPropertyData #2 0xb 0 4 2 -> 0x0"))) << log.toStdString();
}

TEST(LayerErrors, HaveNames)
{
    EXPECT_EQ(errorName(kOk), QStringLiteral("ok"));
    EXPECT_EQ(errorName(kErrDeviceNotFound), QStringLiteral("no device"));
    EXPECT_EQ(errorName(kErrBusy), QStringLiteral("busy"));
    EXPECT_EQ(errorName(0x1234), QStringLiteral("0x1234"));
    EXPECT_EQ(kErrDeviceNotFound, 0x80u);
}

} // namespace
