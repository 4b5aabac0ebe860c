// Two rewrites of one photo at once, and another program's save in the
// middle of ours. The program's writers of one photo take turns (the second
// starts from what the first wrote), so both edits stay and the picture is
// whole; a version another program saved meanwhile is never replaced by one
// made from the older file: the rewrite is refused and says so.
#include "platform/file_write_lock.h"
#include "platform/jpeg_codec.h"
#include "platform/jpeg_lossless.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/orientation.h"
#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"
#include "tests/support/rewrite_moments.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testing_support::AtFirstRewriteCommit;
using testing_support::folderEntries;
using testing_support::PhotoRecipe;
using testing_support::readBytes;
using testing_support::SecondWriter;

const meta::GpsPosition kMadrid{40.4168, -3.7038};

QString titleOf(const QString& path)
{
    return meta::readIptcDataset(path, meta::iptc::ObjectName).value(0);
}

QSize pictureSize(const QString& path)
{
    return QImage::fromData(readBytes(path), "JPG").size();
}

// A writer of the program, by name, and what its edit leaves in the photo.
struct Writer {
    const char* name;
    std::function<bool(const QString&)> write;
    std::function<void(const QString&)> expectDone;
};

const Writer kTitle{"IPTC title",
                    [](const QString& p) { return meta::writeIptc(p, meta::iptc::ObjectName, {QStringLiteral("Boda")}).ok(); },
                    [](const QString& p) { EXPECT_EQ(titleOf(p), QStringLiteral("Boda")); }};
// The position as written (seconds are stored in units of 1/10000).
void expectMadrid(const QString& path)
{
    const std::optional<meta::GpsPosition> read = meta::readGps(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(read->latitude, kMadrid.latitude, 1e-7);
    EXPECT_NEAR(read->longitude, kMadrid.longitude, 1e-7);
}

const Writer kGpsWrite{"GPS write", [](const QString& p) { return meta::writeGps(p, kMadrid).ok(); }, expectMadrid};
const Writer kGpsDelete{"GPS delete", [](const QString& p) { return meta::deleteGps(p).ok(); },
                        [](const QString& p) { EXPECT_FALSE(meta::readGps(p).has_value()); }};
const Writer kTurn{"turn", [](const QString& p) { return plat::rotateJpegLossless(p, 1); },
                   [](const QString& p) { EXPECT_EQ(pictureSize(p), QSize(128, 256)); }};
const Writer kOrientation{"orientation", [](const QString& p) { return meta::setOrientation(p, 3).ok(); },
                          [](const QString& p) { EXPECT_EQ(meta::readOrientation(p), 3); }};

// A camera-like JPEG with EXIF, a position and a title.
QString makeShot(const QTemporaryDir& dir)
{
    PhotoRecipe recipe;
    recipe.size = {256, 128};
    recipe.capture.emplace();
    recipe.gps = meta::GpsPosition{10.5, 20.25};
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("old title")}}};
    const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
    EXPECT_TRUE(testing_support::makePhoto(path, recipe));
    return path;
}

// The second writer starts while the first is between its read and its
// rename (from the first one's commit): it waits, then starts from the first
// one's result. Both report success, both edits are in the photo, and the
// picture data is whole (not a tail copied from another version).
TEST(InPlaceRewrite, ASecondWriterStartedDuringARewriteKeepsBothEdits)
{
    const struct {
        Writer first, second;
    } cases[] = {
        {kTitle, kGpsWrite}, {kGpsWrite, kTitle},       {kGpsDelete, kTitle},
        {kTurn, kGpsWrite},  {kGpsWrite, kTurn},        {kOrientation, kGpsWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.second.name);
        QTemporaryDir dir;
        const QString photo = makeShot(dir);
        std::optional<SecondWriter> second;
        bool firstOk = false;
        {
            const AtFirstRewriteCommit during([&](const QString&) {
                second.emplace(photo, [&] { return c.second.write(photo); });
            });
            firstOk = c.first.write(photo);
            ASSERT_TRUE(during.ran());
        }
        ASSERT_TRUE(second.has_value());
        EXPECT_TRUE(firstOk);
        EXPECT_TRUE(second->succeeded());
        const QByteArray bytes = readBytes(photo);
        EXPECT_TRUE(plat::jpegDecodesCleanly(bytes)) << "the picture data is damaged";
        c.first.expectDone(photo);
        c.second.expectDone(photo);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("IMG_0001.JPG")});
    }
}

// The reviewers' case, left to the threads themselves: one thread writes and
// deletes a camera photo's position over and over while another writes its
// title. Every write succeeds and the photo ends whole, with the last title
// and the last GPS state.
TEST(InPlaceRewrite, WritersHammeringOneCameraPhotoLeaveItWhole)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("Canon.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_CAMERA_FILES "/Canon.jpg"), photo));
    ASSERT_TRUE(QFile::setPermissions(photo, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(plat::jpegDecodesCleanly(readBytes(photo)));
    constexpr int kRounds = 30;
    std::atomic<int> failures{0};
    std::thread gps([&] {
        for (int i = 0; i < kRounds; ++i)
            if (!(i % 2 == 0 ? meta::writeGps(photo, kMadrid) : meta::deleteGps(photo)).ok())
                ++failures;
    });
    std::thread iptc([&] {
        for (int i = 0; i < kRounds; ++i)
            if (!meta::writeIptc(photo, meta::iptc::ObjectName, {QStringLiteral("title %1").arg(i)}).ok())
                ++failures;
    });
    gps.join();
    iptc.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(plat::jpegDecodesCleanly(readBytes(photo))) << "the picture data is damaged";
    EXPECT_EQ(titleOf(photo), QStringLiteral("title %1").arg(kRounds - 1));
    EXPECT_FALSE(meta::readGps(photo).has_value()) << "the last GPS step deleted the position";
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("Canon.jpg")});
}

// Another program saves the photo after we read it and before our rename:
// by renaming its new file over it (most programs) or by writing into it;
// or something puts a named pipe under its name (whoever opened that by name
// would wait for ever). What is there then stays, byte for byte; ours is
// refused as made from an older version, without waiting on anything, and
// nothing of ours is left in the folder.
TEST(InPlaceRewrite, AnotherProgramsSaveMeanwhileIsKeptAndTheRewriteRefused)
{
    enum class Save { ByRename, InPlace, PipeInItsPlace };
    const char* saveNames[] = {", saved by a rename", ", saved in place", ", a pipe put in its place"};
    const struct {
        const char* name;
        PhotoRecipe::Format format;
        // True when the rewrite was refused because the photo changed meanwhile.
        std::function<bool(const QString&)> refused;
    } writers[] = {
        {"GPS write", PhotoRecipe::Format::Jpeg,
         [](const QString& p) { return meta::writeGps(p, kMadrid).status == meta::WriteStatus::ChangedMeanwhile; }},
        {"IPTC", PhotoRecipe::Format::Jpeg,
         [](const QString& p) {
             return meta::writeIptc(p, meta::iptc::ObjectName, {QStringLiteral("Boda")}).status
                    == meta::WriteStatus::ChangedMeanwhile;
         }},
        {"orientation", PhotoRecipe::Format::Jpeg,
         [](const QString& p) { return meta::setOrientation(p, 6).status == meta::WriteStatus::ChangedMeanwhile; }},
        {"IPTC of a TIFF", PhotoRecipe::Format::Tiff,
         [](const QString& p) {
             return meta::writeIptc(p, meta::iptc::ObjectName, {QStringLiteral("Boda")}).status
                    == meta::WriteStatus::ChangedMeanwhile;
         }},
        {"turn", PhotoRecipe::Format::Jpeg,
         [](const QString& p) {
             plat::JpegTurnFailure failure = plat::JpegTurnFailure::None;
             return !plat::rotateJpegLossless(p, 1, nullptr, &failure)
                    && failure == plat::JpegTurnFailure::ChangedMeanwhile;
         }},
    };
    for (const auto& w : writers) {
        for (const Save save : {Save::ByRename, Save::InPlace, Save::PipeInItsPlace}) {
            SCOPED_TRACE(std::string(w.name) + saveNames[int(save)]);
            QTemporaryDir dir;
            PhotoRecipe recipe;
            recipe.format = w.format;
            recipe.size = {64, 32};
            recipe.capture.emplace();
            const QString photo = dir.filePath(w.format == PhotoRecipe::Format::Tiff ? QStringLiteral("a.tif")
                                                                                      : QStringLiteral("a.jpg"));
            ASSERT_TRUE(testing_support::makePhoto(photo, recipe));
            // What the other program saves: the same photo, edited its own way
            // (same size, so that only the time tells an in-place save).
            QByteArray theirs = readBytes(photo);
            theirs[theirs.size() - 3] = char(theirs[theirs.size() - 3] ^ 0x55);
            {
                const AtFirstRewriteCommit during([&](const QString&) {
                    if (save == Save::ByRename) {
                        ASSERT_TRUE(testing_support::anotherProgramSaves(photo, theirs));
                        return;
                    }
                    if (save == Save::PipeInItsPlace) {
                        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
                        ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
                        ASSERT_EQ(std::rename(pipe.constData(), QFile::encodeName(photo).constData()), 0);
                        return;
                    }
                    QFile file(photo);
                    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                    ASSERT_EQ(file.write(theirs), theirs.size());
                    file.close();
                    // A clock of coarse grain could give the same time as before.
                    const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
                    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), later, 0), 0);
                });
                EXPECT_TRUE(w.refused(photo));
                EXPECT_TRUE(during.ran());
            }
            if (save == Save::PipeInItsPlace) {
                struct stat st {};
                ASSERT_EQ(::lstat(QFile::encodeName(photo).constData(), &st), 0);
                EXPECT_TRUE(S_ISFIFO(st.st_mode));
            } else {
                EXPECT_EQ(readBytes(photo), theirs);
            }
            EXPECT_EQ(folderEntries(dir.path()), QStringList{QFileInfo(photo).fileName()});
        }
    }
}

// The lock itself: a second holder of one file waits until the first lets
// go; a holder of the name's next file is not held up by the old one; the
// thread holding a file takes it again without waiting.
TEST(FileWriteLock, OneHolderAtATimePerFileWhateverTheName)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    const QString link = dir.filePath(QStringLiteral("b.jpg"));
    ASSERT_TRUE(testing_support::writeBytes(photo, "old"));
    ASSERT_TRUE(QFile::link(photo, link));

    std::optional<plat::FileWriteLock> first;
    first.emplace(photo);
    ASSERT_TRUE(first->held());
    {
        const plat::FileWriteLock again(photo); // the same thread: no wait
        EXPECT_TRUE(again.held());
    }
    std::atomic<bool> secondHeld{false};
    std::thread second([&] {
        const plat::FileWriteLock through(link); // the same file under another name
        secondHeld = through.held();
    });
    while (plat::FileWriteLock::waitingFor(photo) == 0)
        std::this_thread::yield();
    EXPECT_FALSE(secondHeld.load());
    // The first holder puts a new file under the name and lets go: the waiter
    // holds that one, and a holder of the old file no longer stands in its way.
    ASSERT_TRUE(testing_support::anotherProgramSaves(photo, "new"));
    first.reset();
    second.join();
    EXPECT_TRUE(secondHeld.load());
    EXPECT_EQ(plat::FileWriteLock::waitingFor(photo), 0);

    const plat::FileWriteLock nothing(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_FALSE(nothing.held());
}

} // namespace
