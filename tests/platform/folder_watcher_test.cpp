// The folder watcher on a real folder: every test changes files and waits
// (bounded) for the notices. Absence of a notice is shown by a marker file
// created afterwards: inotify keeps order, so once the marker is reported
// nothing earlier can still come.
#include "platform/atomic_file.h"
#include "platform/folder_watcher.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <functional>
#include <memory>
#include <optional>

using plat::FolderWatcher;

namespace {

constexpr int kWaitMs = 2000;

bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs)
{
    return testing_support::waitUntil(done, ms);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // Returns true only when the open succeeds and every byte is written. The QFile closes when it
    // leaves scope at return, so each call ends with a close after a write.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A safe save as another Qt program makes it: the new content in an unnamed
// file (O_TMPFILE) that is then linked under the photo's name.
bool saveLikeAQtProgram(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    // QSaveFile leaves the target untouched until commit, which is what puts the new content under
    // the name. A failure at any of the three steps returns false.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

// Records every notice as "kind name" (or "renamed old new").
class Recorder {
public:
    explicit Recorder(FolderWatcher& w)
    {
        // Only the file name is kept, so recorded notices do not depend on the path of the
        // temporary folder.
        auto name = [](const QString& p) { return QFileInfo(p).fileName(); };
        // The capture copies the name helper and captures this, so each notice is appended to this
        // recorder's events.
        QObject::connect(&w, &FolderWatcher::fileAdded, [=, this](const QString& p) { events << "added " + name(p); });
        QObject::connect(&w, &FolderWatcher::fileRemoved, [=, this](const QString& p) { events << "removed " + name(p); });
        QObject::connect(&w, &FolderWatcher::fileModified, [=, this](const QString& p) { events << "modified " + name(p); });
        QObject::connect(&w, &FolderWatcher::fileClosedAfterWrite,
                         [=, this](const QString& p) { events << "closed " + name(p); });
        QObject::connect(&w, &FolderWatcher::fileRenamed, [=, this](const QString& a, const QString& b) {
            events << "renamed " + name(a) + " " + name(b);
        });
        // The lost folder's path is dropped; the notice is recorded as fixed text.
        QObject::connect(&w, &FolderWatcher::folderLost, [this](const QString&) { events << "folder lost"; });
    }
    // Polls until an entry equal to the whole given string is recorded, giving up after kWaitMs.
    bool waitFor(const QString& event) { return waitUntil([&] { return events.contains(event); }); }

    // Entries are kept in the order the signals came; settle empties the list each time it
    // returns.
    QStringList events;
};

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(outside.isValid());
        // The mask is given in three forms: a bare extension, a glob and an upper-case extension
        // with a dot. The markers that settle writes end in .jpg, so they pass this mask.
        watcher.setFileTypeMask({"jpg", "*.jpeg", ".CR2"});
    }
    void start()
    {
        QString error;
        // Tests create the files that must already exist before calling this, so their creation is
        // not among the notices that follow.
        ASSERT_TRUE(watcher.setFolder(dir.path(), &error)) << error.toStdString();
    }
    QString at(const QString& name) const { return dir.filePath(name); }
    // Waits until everything before now has been reported, and returns it without the marker.
    QStringList settle()
    {
        // The counter gives each call a fresh marker name, so a marker from an earlier call cannot
        // satisfy this wait.
        const QString marker = QStringLiteral("zz-marker-%1.jpg").arg(markers++);
        EXPECT_TRUE(writeFile(at(marker), "m"));
        // The wait is for the marker's modified notice, which comes after its added and closed
        // notices. Since notices keep order, everything written before the marker has been
        // recorded by then. The recorded events are printed if the wait fails.
        EXPECT_TRUE(recorder.waitFor("modified " + marker)) << recorder.events.join(" | ").toStdString();
        QStringList events;
        // Every notice naming a marker (added, closed, modified) is dropped by matching the common
        // prefix.
        for (const QString& e : recorder.events)
            if (!e.contains("zz-marker"))
                events << e;
        // Clearing lets the next settle return only what happened after this call.
        recorder.events.clear();
        return events;
    }

    QTemporaryDir dir;
    // A second folder outside the watched one, used as the source or target of moves across
    // folders.
    QTemporaryDir outside;
    FolderWatcher watcher;
    // Declared after watcher, so it is built after the watcher it connects to, as members are
    // initialised in declaration order.
    Recorder recorder{watcher};
    int markers = 0;
};

TEST_F(FolderWatcherTest, CreateWriteAndDeleteAreReportedInOrder)
{
    start();
    ASSERT_TRUE(writeFile(at("a.jpg"), "one"));
    // A new file gives three notices in this order: added on creation, closed when writeFile's
    // QFile closes, then modified.
    EXPECT_EQ(settle(), QStringList({"added a.jpg", "closed a.jpg", "modified a.jpg"}));

    {
        QFile f(at("a.jpg"));
        // Appending to an existing file creates nothing, so only the closed and modified notices
        // are expected.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("two");
    }
    EXPECT_EQ(settle(), QStringList({"closed a.jpg", "modified a.jpg"}));

    ASSERT_TRUE(QFile::remove(at("a.jpg")));
    EXPECT_EQ(settle(), QStringList({"removed a.jpg"}));
}

TEST_F(FolderWatcherTest, FilesOutsideTheMaskAndFoldersAreIgnored)
{
    start();
    ASSERT_TRUE(writeFile(at("notes.txt"), "x"));
    // A name that is only the extension, without a dot before it.
    ASSERT_TRUE(writeFile(at("jpg"), "x")); // the bare extension is no match
    // A folder whose name matches the mask must still give no notice.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.jpg"));
    // Renames and removals of names outside the mask are ignored as well.
    ASSERT_TRUE(QFile::rename(at("notes.txt"), at("notes2.txt")));
    ASSERT_TRUE(QFile::remove(at("notes2.txt")));
    ASSERT_TRUE(QDir(dir.path()).rmdir("sub.jpg"));
    EXPECT_EQ(settle(), QStringList());
}

TEST(FolderWatcherMask, MatchesExtensionsAndPatternsWithoutRegardToCase)
{
    FolderWatcher w;
    // One string with entries separated by commas or semicolons, spaces included, split into the
    // same forms the fixture uses.
    w.setFileTypeMask(FolderWatcher::splitMask("jpg, .CR2;*.jpeg;IMG_*.nef"));
    struct Case {
        const char* name;
        bool match;
    } cases[] = {
        {"a.jpg", true},   {"A.JPG", true},    {"x.cr2", true},       {"photo.Jpeg", true},
        {"IMG_1.NEF", true}, {"DSC_1.nef", false}, {"a.jpg.tmp", false}, {"jpg", false},
        {"a.png", false},  {".jpg", false},
    };
    // The cases show that only the final extension counts (a.jpg.tmp fails), a name with nothing
    // before the dot fails (.jpg), and a glob must match the whole name (IMG_*.nef matches
    // IMG_1.NEF but not DSC_1.nef).
    for (const Case& c : cases)
        EXPECT_EQ(w.matchesMask(c.name), c.match) << c.name;

    // An empty mask matches every name.
    w.setFileTypeMask({});
    EXPECT_TRUE(w.matchesMask("anything.bin"));
}

struct RenameCase {
    const char* from;
    const char* to;
    // True when a file already exists under the target name, so the rename replaces it.
    bool targetExists;
    QStringList expected;
};

// Lets gtest print a case as "from -> to" in failure messages instead of the struct's raw bytes.
void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.from << " -> " << c.to << (c.targetExists ? " (over an existing file)" : "");
}

// Inherits the fixture, so each parameter gets its own folders, watcher and settle.
class FolderWatcherRename : public FolderWatcherTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(FolderWatcherRename, RenamesInsideTheFolderArePairedByMask)
{
    const RenameCase& c = GetParam();
    // The files exist before start, so only the rename itself is reported.
    ASSERT_TRUE(writeFile(at(c.from), "from"));
    if (c.targetExists) {
        ASSERT_TRUE(writeFile(at(c.to), "old target"));
    }
    start();
    // The C rename is used because QFile::rename refuses to replace an existing file, which the
    // over-existing cases need.
    ASSERT_EQ(::rename(QFile::encodeName(at(c.from)).constData(), QFile::encodeName(at(c.to)).constData()), 0);
    EXPECT_EQ(settle(), c.expected);
}

// A rename between two names inside the mask is reported as a rename. Out of the mask it is
// reported as a removal, and into the mask as an addition. A temporary name replacing an existing
// photo is a modification. Replacing an existing photo first reports the lost target as removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderWatcherRename,
    ::testing::Values(RenameCase{"a.jpg", "b.jpg", false, {"renamed a.jpg b.jpg"}},
                      RenameCase{"a.jpg", "b.JPEG", false, {"renamed a.jpg b.JPEG"}},
                      RenameCase{"a.jpg", "a.jpg.bak", false, {"removed a.jpg"}},
                      RenameCase{"a.part", "a.jpg", false, {"added a.jpg"}},
                      // a safe save by another program: the photo was replaced, not added
                      RenameCase{"a.jpg.tmp", "a.jpg", true, {"modified a.jpg"}},
                      RenameCase{"a.jpg", "b.jpg", true, {"removed b.jpg", "renamed a.jpg b.jpg"}},
                      RenameCase{"a.txt", "b.txt", false, {}}),
    [](const ::testing::TestParamInfo<RenameCase>& info) {
        // Builds each test's name from its case. For example, a.jpg to b.jpg over an existing file
        // gives a_jpg_to_b_jpg_over_existing, because every character that is not a letter or
        // digit becomes an underscore, as gtest allows in names.
        std::string name = std::string(info.param.from) + "_to_" + info.param.to
                           + (info.param.targetExists ? "_over_existing" : "");
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(FolderWatcherTest, MoveInIsAddedAndMoveOutIsRemoved)
{
    // Both files exist before start, so only the two moves are reported.
    ASSERT_TRUE(writeFile(outside.filePath("in.jpg"), "x"));
    ASSERT_TRUE(writeFile(at("out.jpg"), "x"));
    start();
    ASSERT_TRUE(QFile::rename(outside.filePath("in.jpg"), at("in.jpg")));
    EXPECT_EQ(settle(), QStringList({"added in.jpg"}));

    // No other event follows the move out: the pairing timer reports it.
    ASSERT_TRUE(QFile::rename(at("out.jpg"), outside.filePath("out.jpg")));
    // Without this wait the marker could be reported before the timer fires, and settle would
    // return without the removal.
    EXPECT_TRUE(recorder.waitFor("removed out.jpg"));
    EXPECT_EQ(settle(), QStringList({"removed out.jpg"}));
}

TEST_F(FolderWatcherTest, MoveOutFollowedByNewFileOfTheSameNameKeepsOrder)
{
    ASSERT_TRUE(writeFile(at("a.jpg"), "x"));
    start();
    ASSERT_TRUE(QFile::rename(at("a.jpg"), outside.filePath("a.jpg")));
    ASSERT_TRUE(writeFile(at("a.jpg"), "y"));
    // The removal of the moved-out file is delivered before the new file's notices, even though it
    // waits on the pairing timer.
    EXPECT_EQ(settle(), QStringList({"removed a.jpg", "added a.jpg", "closed a.jpg", "modified a.jpg"}));
}

TEST_F(FolderWatcherTest, CloseIsReportedOnlyWhenTheWriterCloses)
{
    start();
    QFile writer(at("shot.CR2"));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write(QByteArray(4096, 'r'));
    // Flushing writes the data while the file stays open, so only the creation is reported so far.
    writer.flush();
    EXPECT_EQ(settle(), QStringList({"added shot.CR2"}));

    writer.close();
    // The close alone brings both the closed and the modified notices.
    EXPECT_EQ(settle(), QStringList({"closed shot.CR2", "modified shot.CR2"}));
}

TEST_F(FolderWatcherTest, FileDeletedWhileOpenIsNotReportedClosedAfterwards)
{
    start();
    QFile writer(at("gone.jpg"));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("data");
    // The file is removed while the writer still holds it open; the close that follows must give
    // no closed notice for it.
    ASSERT_TRUE(QFile::remove(at("gone.jpg")));
    writer.close();
    EXPECT_EQ(settle(), QStringList({"added gone.jpg", "removed gone.jpg"}));
}

TEST_F(FolderWatcherTest, WaitForWriterCloseEndsWhenTheWriterCloses)
{
    start();
    QFile writer(at("shot.jpg"));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("partial");
    writer.flush();
    ASSERT_TRUE(recorder.waitFor("added shot.jpg"));

    // Stays empty until the callback runs, which tells "not ended yet" apart from any result.
    std::optional<FolderWatcher::WriterWait> result;
    watcher.waitForWriterClose(at("shot.jpg"), FolderWatcher::kDefaultWriterWaitMs, nullptr,
                               [&](FolderWatcher::WriterWait r) { result = r; });
    // Settling runs the event loop, so a wait that wrongly ended would have called back by now.
    settle();
    EXPECT_FALSE(result.has_value()) << "ended while the writer still had the file open";

    writer.close();
    // Closing the writer ends the wait with Closed.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, FolderWatcher::WriterWait::Closed);
}

TEST_F(FolderWatcherTest, WaitForWriterCloseHasABoundAndOtherEndings)
{
    // This file exists before start, so it is not created while watched.
    ASSERT_TRUE(writeFile(at("old.jpg"), "x"));
    start();
    QFile writer(at("held.jpg"));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    QFile doomed(at("doomed.jpg"));
    ASSERT_TRUE(doomed.open(QIODevice::WriteOnly));
    // Lets the creation of held.jpg and doomed.jpg be reported before the waits begin.
    settle();

    std::optional<FolderWatcher::WriterWait> held, old, doomedResult, missing;
    // Returns a callback that stores the result in the given slot. The slot is held by reference,
    // so the optionals must outlive the waits, as they do in this scope.
    auto into = [](std::optional<FolderWatcher::WriterWait>& slot) {
        return [&slot](FolderWatcher::WriterWait r) { slot = r; };
    };
    // A 50 ms bound on a file still held open ends in TimedOut.
    watcher.waitForWriterClose(at("held.jpg"), 50, nullptr, into(held));
    watcher.waitForWriterClose(at("old.jpg"), kWaitMs, nullptr, into(old));
    // The long bounds mean these two can only end by removal, not by the timer. missing.jpg never
    // existed.
    watcher.waitForWriterClose(at("doomed.jpg"), 60000, nullptr, into(doomedResult));
    watcher.waitForWriterClose(at("missing.jpg"), 60000, nullptr, into(missing));
    ASSERT_TRUE(QFile::remove(at("doomed.jpg")));

    // Each optional counts as true once its wait has ended.
    ASSERT_TRUE(waitUntil([&] { return held && old && doomedResult && missing; }));
    EXPECT_EQ(*held, FolderWatcher::WriterWait::TimedOut);
    EXPECT_EQ(*old, FolderWatcher::WriterWait::Closed); // not created while watched: nothing to wait for
    EXPECT_EQ(*doomedResult, FolderWatcher::WriterWait::Removed);
    EXPECT_EQ(*missing, FolderWatcher::WriterWait::Removed);
}

TEST_F(FolderWatcherTest, WaitCallbackIsDroppedWithItsContextAndStopEndsWaits)
{
    start();
    QFile writer(at("held.jpg"));
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    settle();

    bool calledDead = false;
    std::optional<FolderWatcher::WriterWait> alive;
    // Destroying this object must drop the callback tied to it.
    auto context = std::make_unique<QObject>();
    watcher.waitForWriterClose(at("held.jpg"), 60000, context.get(), [&](auto) { calledDead = true; });
    watcher.waitForWriterClose(at("held.jpg"), 60000, nullptr, [&](FolderWatcher::WriterWait r) { alive = r; });
    // The context is destroyed before stop, so only the wait with no context is ended with
    // Stopped.
    context.reset();
    watcher.stop();
    ASSERT_TRUE(waitUntil([&] { return alive.has_value(); }));
    EXPECT_EQ(*alive, FolderWatcher::WriterWait::Stopped);
    // Runs any queued call before checking that the dropped callback never fired.
    QCoreApplication::processEvents();
    EXPECT_FALSE(calledDead);
}

TEST_F(FolderWatcherTest, OwnSafeSaveIsSwallowedWhileIgnored)
{
    ASSERT_TRUE(writeFile(at("a.jpg"), "original"));
    start();
    {
        // Ignoring lasts while the guard is in scope; it ends at the closing brace.
        FolderWatcher::ScopedIgnore guard(watcher, at("a.jpg"));
        QString error;
        ASSERT_TRUE(plat::replaceFileAtomically(at("a.jpg"), "rotated", &error)) << error.toStdString();
    }
    EXPECT_EQ(settle(), QStringList());

    // Afterwards a change by another program is reported again.
    ASSERT_TRUE(writeFile(at("a.jpg"), "edited elsewhere"));
    // Once the guard is gone, a rewrite by another writer is reported as a close and a
    // modification, as an append would be.
    EXPECT_EQ(settle(), QStringList({"closed a.jpg", "modified a.jpg"}));
}

TEST_F(FolderWatcherTest, SafeSaveWithoutIgnoringIsAChangeNotAnAddition)
{
    ASSERT_TRUE(writeFile(at("a.jpg"), "original"));
    start();
    ASSERT_TRUE(plat::replaceFileAtomically(at("a.jpg"), "rewritten"));
    const QStringList events = settle();
    EXPECT_TRUE(events.contains("modified a.jpg")) << events.join(" | ").toStdString();
    // None of the notices may be an addition, a removal or a rename, because an atomic replace
    // must read as a change to the same photo.
    EXPECT_FALSE(events.filter(QRegularExpression("^(added|removed|renamed)")).size())
        << events.join(" | ").toStdString();
}

TEST_F(FolderWatcherTest, FileSavedSafelyByAnotherProgramIsAddedAndComplete)
{
    // With an empty mask the save's temporary files also pass the mask, so the test sees whether
    // any of their notices escape.
    watcher.setFileTypeMask({}); // every name, the temporary ones included
    start();
    ASSERT_TRUE(saveLikeAQtProgram(at("new.jpg"), "whole photo"));
    ASSERT_TRUE(recorder.waitFor("added new.jpg")) << recorder.events.join(" | ").toStdString();

    std::optional<FolderWatcher::WriterWait> result;
    // The file appears only once its content is whole, so the wait ends with Closed.
    watcher.waitForWriterClose(at("new.jpg"), 60000, nullptr, [&](FolderWatcher::WriterWait r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, FolderWatcher::WriterWait::Closed);
    const QStringList events = settle();
    // Keeps only the notices whose name is exactly new.jpg.
    const QStringList forNew = events.filter(QRegularExpression(" new\\.jpg$"));
    EXPECT_EQ(forNew, QStringList({"added new.jpg", "closed new.jpg", "modified new.jpg"}))
        << events.join(" | ").toStdString();
    EXPECT_TRUE(events.filter("#").isEmpty()) << events.join(" | ").toStdString();
}

TEST_F(FolderWatcherTest, IgnoringOnePathStillReportsOthers)
{
    ASSERT_TRUE(writeFile(at("a.jpg"), "x"));
    start();
    // Only a.jpg is ignored, and ignoring ends before settle runs, so only b.jpg's notices are
    // expected.
    watcher.ignoreChangesTo(at("a.jpg"));
    ASSERT_TRUE(writeFile(at("a.jpg"), "mine"));
    ASSERT_TRUE(writeFile(at("b.jpg"), "theirs"));
    watcher.stopIgnoring(at("a.jpg"));
    EXPECT_EQ(settle(), QStringList({"added b.jpg", "closed b.jpg", "modified b.jpg"}));
}

TEST_F(FolderWatcherTest, DeletedFolderStopsWatching)
{
    // A subfolder is watched so that removing it can be seen while the parent remains.
    QDir(dir.path()).mkdir("shown");
    QString error;
    ASSERT_TRUE(watcher.setFolder(at("shown"), &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(at("shown/a.jpg"), "x"));
    // removeRecursively deletes a.jpg before the folder, so its removal is reported along with the
    // loss of the folder. After that the watcher is no longer watching.
    ASSERT_TRUE(QDir(at("shown")).removeRecursively());
    EXPECT_TRUE(recorder.waitFor("folder lost")) << recorder.events.join(" | ").toStdString();
    EXPECT_TRUE(recorder.events.contains("removed a.jpg"));
    EXPECT_FALSE(watcher.isWatching());
}

TEST(FolderWatcherSetup, MissingFolderIsRefusedWithAReason)
{
    FolderWatcher w;
    QString error;
    EXPECT_FALSE(w.setFolder("/nonexistent/folder/for/sure", &error));
    // A refusal must come with a non-empty reason.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(w.isWatching());
}

} // namespace
