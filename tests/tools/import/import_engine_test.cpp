// The import's plan and copy engine on real files: copies and moves that
// keep every byte and time, the checks that refuse an import before anything
// is copied, and what is left after a failure or a cancel.
#include "platform/letter_case.h"
#include "platform/temp_files.h"
#include "platform/verified_copy.h"
#include "tests/support/file_checks.h"
#include "tests/support/plain_permissions.h"
#include "tests/support/small_disk.h"
#include "tools/import/ImportCopier.h"
#include "tools/import/ImportPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace import;

namespace {

using testing_support::fileDigest;

class ImportEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The source folder name holds a space, and the destination name holds a space and an
        // apostrophe. Every path the plan, the copier and QFile::encodeName handle therefore
        // contains characters that need care.
        src = root.filePath(QStringLiteral("tarjeta DCIM"));
        dst = root.filePath(QStringLiteral("Fotos de O'Brien"));
        // mkpath also creates missing parents. Its result is not checked, so a failure here only
        // shows later, when file() cannot open its path.
        QDir().mkpath(src);
        QDir().mkpath(dst);
    }

    // A file of `bytes` random bytes with a modification time in the past.
    QString file(const QString& name, qint64 bytes)
    {
        // Each generated file goes into the source folder, and the name is joined after a single
        // slash.
        const QString path = src + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Files are written in 65536-byte chunks. The buffer starts uninitialised because the
        // inner loop overwrites every 4-byte word before each write.
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        for (qint64 left = bytes; left > 0; left -= chunk.size()) {
            // 65536 is a multiple of 4, so 32-bit random words cover every byte of the chunk.
            for (qsizetype i = 0; i < chunk.size(); i += 4)
                *reinterpret_cast<quint32*>(chunk.data() + i) = QRandomGenerator::global()->generate();
            // The last write is cut to what is left. For (9 << 20) + 17 = 9437201 bytes, 144 full
            // chunks go out and then 17 bytes. For 0 bytes the loop never runs, giving an empty
            // file.
            f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
        }
        // The file is closed before its times are set, so pending writes cannot change the
        // modification time afterwards.
        f.close();
        // utimensat takes the access time first, then the modification time. The modification time
        // carries 123456789 ns, so mtimeNs reads it back as 1500000000123456789 and copies are
        // compared to the nanosecond.
        const struct timespec times[2] = {{1500000000, 0}, {1500000000, 123456789}};
        // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a helper that
        // returns a value.
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }

    // Runs a plan to the end on a fresh Copier. A start refusal or a wait past 60000 ms is only
    // recorded as a failure, and the result is returned either way.
    ImportResult run(const ImportPlan& plan)
    {
        Copier copier;
        EXPECT_TRUE(copier.start(plan));
        EXPECT_TRUE(copier.waitForFinished(60000));
        return copier.result();
    }

    // Lists names in the folder that plat::isTempFileName accepts. Hidden files are included
    // because part-file names may start with a dot, as the stale one further down does. An empty
    // list means no part-file was left.
    QStringList leftovers(const QString& folder) const
    {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (plat::isTempFileName(name))
                out << name;
        return out;
    }

    // Reads the modification time in nanoseconds through plat::fileIdentity, so source and copy
    // can be compared exactly.
    static qint64 mtimeNs(const QString& path) { return plat::fileIdentity(path).modifiedNs; }

    // QTemporaryDir deletes the root and everything under it when the fixture is destroyed.
    QTemporaryDir root;
    QString src, dst;
};

TEST_F(ImportEngine, CopyKeepsEveryByteAndTimeAndTheSources)
{
    // The sizes cover 300000 bytes, an empty file, a one-byte file and a large one. The names
    // include a non-ASCII letter and an apostrophe.
    const QStringList sources{file(QStringLiteral("IMG_0001.JPG"), 300000), file(QStringLiteral("vacío.cr2"), 0),
                              file(QStringLiteral("it's one.nef"), 1),
                              file(QStringLiteral("grande.dng"), (9 << 20) + 17)}; // more than two chunks
    // Digests are taken before the run, so a run that altered its source would also fail the
    // comparisons below.
    QList<QByteArray> sums;
    for (const QString& s : sources)
        sums << fileDigest(s);
    // The last argument false plans a copy; true elsewhere plans a move.
    const ImportPlan plan = planImport(sources, dst, false);
    // totalBytes is the sum of the source sizes: 300000 + 0 + 1 + 9437201 = 9737202.
    EXPECT_EQ(plan.totalBytes, 300000 + 0 + 1 + (9 << 20) + 17);
    // With no probes passed, checkPlan reads the real free space of the temporary folder.
    EXPECT_EQ(checkPlan(plan).problem, PlanProblem::None);

    const ImportResult r = run(plan);
    EXPECT_EQ(r.end, ImportEnd::Completed);
    // done counts all four files, the empty one included.
    EXPECT_EQ(r.done, 4);
    EXPECT_EQ(r.bytes, plan.totalBytes);
    for (int i = 0; i < sources.size(); ++i) {
        // Each target keeps its source's file name inside the destination folder.
        const QString target = dst + QLatin1Char('/') + QFileInfo(sources[i]).fileName();
        EXPECT_EQ(fileDigest(target), sums[i]) << target.toStdString();
        EXPECT_EQ(mtimeNs(target), mtimeNs(sources[i])) << target.toStdString();
        EXPECT_TRUE(QFileInfo::exists(sources[i]));
    }
    // written lists the destination paths this run created.
    EXPECT_EQ(r.written.size(), 4);
    EXPECT_TRUE(leftovers(dst).isEmpty());
}

TEST_F(ImportEngine, MoveDeletesEachSourceOnlyAfterItsCopy)
{
    const QStringList sources{file(QStringLiteral("a.jpg"), 5000), file(QStringLiteral("b.JPG"), 70000)};
    const QList<QByteArray> sums{fileDigest(sources[0]), fileDigest(sources[1])};
    // The destination is given with a trailing slash, and the targets must still be plain
    // dst/a.jpg and dst/b.JPG.
    const ImportResult r = run(planImport(sources, dst + QLatin1Char('/'), true));
    EXPECT_EQ(r.end, ImportEnd::Completed);
    EXPECT_EQ(r.done, 2);
    // Both sources are gone after a completed move, and their copies are checked against digests
    // taken before the run.
    EXPECT_FALSE(QFileInfo::exists(sources[0]));
    EXPECT_FALSE(QFileInfo::exists(sources[1]));
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/a.jpg")), sums[0]);
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/b.JPG")), sums[1]);
}

// Two cards both hold IMG_0001.JPG: the second import keeps the first card's
// photo and gives its own a free name; a photo imported before is not copied
// again. A move gives up its source only once its photo is safe in the destination.
class SameName : public ImportEngine, public ::testing::WithParamInterface<bool> {
protected:
    // true runs the case as a move and false as a copy, per the instantiation below.
    bool move() const { return GetParam(); }
    // Writes `bytes` into the destination under `name`, as an earlier import left it.
    void inDestination(const QString& name, const QByteArray& bytes)
    {
        QFile f(dst + QLatin1Char('/') + name);
        // A fatal ASSERT inside a void helper returns only from the helper; the calling test goes
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // No time is set here, so these files keep the current time, unlike the sources made by
        // file().
        f.write(bytes);
    }
};

TEST_P(SameName, ADifferentPhotoOfTheSameNameIsKeptUnderAFreeName)
{
    inDestination(QStringLiteral("IMG_0001.JPG"), "first card's photo");
    // A random 4000-byte photo whose bytes differ from the text already under that name.
    const QString second = file(QStringLiteral("IMG_0001.JPG"), 4000);
    const QByteArray secondSum = fileDigest(second);
    const ImportResult r = run(planImport({second}, dst, move()));
    EXPECT_EQ(r.end, ImportEnd::Completed);
    EXPECT_EQ(r.done, 1);
    // renamed counts photos stored under a new name; alreadyThere counts photos found identical in
    // the destination.
    EXPECT_EQ(r.renamed, 1);
    EXPECT_EQ(r.alreadyThere, 0);
    EXPECT_EQ(testing_support::readBytes(dst + QStringLiteral("/IMG_0001.JPG")), QByteArray("first card's photo"));
    // The free name inserts " (2)" before the extension.
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/IMG_0001 (2).JPG")), secondSum);
    // The renamed copy still carries the nanosecond modification time that file() gave the source.
    EXPECT_EQ(mtimeNs(dst + QStringLiteral("/IMG_0001 (2).JPG")), 1500000000123456789LL);
    // Only the new target is listed; the untouched file of the original name is not.
    EXPECT_EQ(r.written, QStringList{dst + QStringLiteral("/IMG_0001 (2).JPG")});
    // A copy keeps the source. A move removes it, even though its photo went under another name.
    EXPECT_EQ(QFileInfo::exists(second), !move());
    EXPECT_TRUE(leftovers(dst).isEmpty());
}

TEST_P(SameName, AnIdenticalPhotoCountsAsImportedWithoutASecondCopy)
{
    const QString a = file(QStringLiteral("IMG_0001.JPG"), 4000);
    const QString b = file(QStringLiteral("IMG_0002.JPG"), 5000);
    // An exact copy of a already sits under a's own name.
    inDestination(QStringLiteral("IMG_0001.JPG"), testing_support::readBytes(a));
    // Imported before under a free name, beside a different photo of its name.
    inDestination(QStringLiteral("IMG_0002.JPG"), "another card's photo");
    // b's bytes sit under the free name beside a different IMG_0002.JPG, so the engine must look
    // beyond the first name to find it.
    inDestination(QStringLiteral("IMG_0002 (2).JPG"), testing_support::readBytes(b));
    const QByteArray aSum = fileDigest(a), bSum = fileDigest(b);
    const ImportResult r = run(planImport({a, b}, dst, move()));
    EXPECT_EQ(r.end, ImportEnd::Completed);
    EXPECT_EQ(r.done, 2);
    // Both photos count as already imported, so nothing is renamed or written.
    EXPECT_EQ(r.alreadyThere, 2);
    EXPECT_EQ(r.renamed, 0);
    EXPECT_TRUE(r.written.isEmpty());
    // Sorted by name, the folder holds exactly the three files written above, so no further name
    // such as IMG_0002 (3).JPG was made.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002 (2).JPG"),
                           QStringLiteral("IMG_0002.JPG")}));
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/IMG_0001.JPG")), aSum);
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/IMG_0002 (2).JPG")), bSum);
    // A move gives up sources whose photos are safe in the destination; a copy keeps them.
    EXPECT_EQ(QFileInfo::exists(a), !move());
    EXPECT_EQ(QFileInfo::exists(b), !move());
}

TEST_P(SameName, APhotoThatOnlyBeginsLikeTheOneThereIsNoCopyOfIt)
{
    // Same size, one byte apart at the very end: a different photo.
    const QString a = file(QStringLiteral("IMG_0001.JPG"), 300000);
    QByteArray almost = testing_support::readBytes(a);
    // Flipping the lowest bit of the final byte keeps the size equal. Only a comparison that
    // reaches the last byte can tell the two apart.
    almost[almost.size() - 1] = char(almost.at(almost.size() - 1) ^ 1);
    inDestination(QStringLiteral("IMG_0001.JPG"), almost);
    const ImportResult r = run(planImport({a}, dst, move()));
    EXPECT_EQ(r.end, ImportEnd::Completed);
    // The file already there keeps its bytes and name, and the source goes under the free name.
    EXPECT_EQ(r.renamed, 1);
    EXPECT_EQ(testing_support::readBytes(dst + QStringLiteral("/IMG_0001.JPG")), almost);
    EXPECT_TRUE(QFileInfo::exists(dst + QStringLiteral("/IMG_0001 (2).JPG")));
}

// Runs every SameName test twice; the lambda labels the instances Copy and Move in the test names.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, SameName, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Move" : "Copy"; });

TEST_F(ImportEngine, SameFolderIsRefusedAndNothingIsTouched)
{
    const QString a = file(QStringLiteral("a.jpg"), 4000);
    const QByteArray before = fileDigest(a);
    // The destination is the source folder itself, so each target would be its own source.
    const PlanCheck check = checkPlan(planImport({a}, src, true));
    EXPECT_EQ(check.problem, PlanProblem::SameFile);
    // files lists the sources that collide with themselves.
    EXPECT_EQ(check.files, QStringList{a});
    // The engine refuses on its own too, and never deletes.
    const ImportResult r = run(planImport({a}, src, true));
    EXPECT_EQ(r.end, ImportEnd::CopyFailed);
    EXPECT_EQ(fileDigest(a), before);
    // No part-file is left in the source folder either.
    EXPECT_TRUE(leftovers(src).isEmpty());
}

TEST_F(ImportEngine, LinkedDestinationIsTheSameFolder)
{
    const QString a = file(QStringLiteral("a.jpg"), 4000);
    const QString link = root.filePath(QStringLiteral("enlace"));
    // enlace is a symbolic link to the source folder; checkPlan must resolve it to see the same
    // folder.
    ASSERT_EQ(::symlink(QFile::encodeName(src).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(checkPlan(planImport({a}, link, true)).problem, PlanProblem::SameFile);

    // A hard link of the photo already in the destination is the photo too.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dst + QStringLiteral("/a.jpg")).constData()), 0);
    EXPECT_EQ(checkPlan(planImport({a}, dst, true)).problem, PlanProblem::SameFile);
    // The engine also refuses this plan, ending CopyFailed, and the source stays.
    EXPECT_EQ(run(planImport({a}, dst, true)).end, ImportEnd::CopyFailed);
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(ImportEngine, FreeSpaceEqualIsEnoughOneByteLessIsNot)
{
    const QStringList sources{file(QStringLiteral("a.jpg"), 1000), file(QStringLiteral("b.jpg"), 2345)};
    const ImportPlan plan = planImport(sources, dst, false);
    QString asked;
    // A probe that reports exactly 1000 + 2345 = 3345 bytes free and records which path it was
    // asked about.
    const auto exactly = [&](const QString& path) -> std::optional<qint64> {
        asked = path;
        return 3345;
    };
    // Equal is enough: 3345 free for 3345 needed passes.
    EXPECT_EQ(checkPlan(plan, exactly).problem, PlanProblem::None);
    EXPECT_EQ(asked, plan.destination); // the destination path itself is asked
    // One byte short fails, and the check reports both the needed and the available count.
    const PlanCheck short1 = checkPlan(plan, [](const QString&) -> std::optional<qint64> { return 3344; });
    EXPECT_EQ(short1.problem, PlanProblem::NotEnoughSpace);
    EXPECT_EQ(short1.needed, 3345);
    EXPECT_EQ(short1.available, 3344);
    // A probe that cannot tell gives FreeSpaceUnknown rather than a pass.
    EXPECT_EQ(checkPlan(plan, [](const QString&) -> std::optional<qint64> { return std::nullopt; }).problem,
              PlanProblem::FreeSpaceUnknown);
    // The checks above write nothing into the destination.
    EXPECT_TRUE(QDir(dst).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ImportEngine, RealFreeSpaceIsReadAndHugeSumsDoNotOverflow)
{
    const QString a = file(QStringLiteral("a.jpg"), 10);
    EXPECT_EQ(checkPlan(planImport({a}, dst, false)).problem, PlanProblem::None);
    ImportPlan huge = planImport({a}, dst, false);
    // totalBytes is set by hand to the largest qint64, and the real free-space check must still
    // answer NotEnoughSpace.
    huge.totalBytes = std::numeric_limits<qint64>::max();
    EXPECT_EQ(checkPlan(huge).problem, PlanProblem::NotEnoughSpace);
    // A destination that does not exist yields no free-space reading.
    EXPECT_EQ(checkPlan(planImport({a}, root.filePath(QStringLiteral("no/such")), false)).problem,
              PlanProblem::FreeSpaceUnknown);
}

TEST_F(ImportEngine, NamesThatOnlyDifferInCaseClashOnACaseBlindDestination)
{
    const QString lower = file(QStringLiteral("img_1.jpg"), 10);
    const QString upper = file(QStringLiteral("IMG_1.JPG"), 20);
    const QString other = file(QStringLiteral("IMG_2.JPG"), 20);
    const ImportPlan plan = planImport({lower, upper, other}, dst, false);
    // Passes no free-space probe, and a case probe that answers true for every path, as on a
    // destination that ignores letter case.
    const PlanCheck clash = checkPlan(plan, {}, [](const QString&) { return true; });
    EXPECT_EQ(clash.problem, PlanProblem::NameClash);
    // Only the img_1.jpg / IMG_1.JPG pair is reported, upper before lower; IMG_2.JPG clashes with
    // nothing.
    EXPECT_EQ(clash.files, (QStringList{upper, lower}));
    // When the probe says letter case is kept, both names pass.
    EXPECT_EQ(checkPlan(plan, {}, [](const QString&) { return false; }).problem, PlanProblem::None);
    // This test's own folder keeps letter case apart, and the probe leaves nothing behind.
    EXPECT_FALSE(plat::ignoresLetterCase(dst));
    EXPECT_TRUE(QDir(dst).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ImportEngine, ReadOnlySourceInAMoveIsCopiedAndKeptAndTheRestWaits)
{
    const QString a = file(QStringLiteral("a.jpg"), 3000);
    const QString b = file(QStringLiteral("b.jpg"), 3000);
    // With mode 0444, the move copies a and then stops with SourceReadOnly instead of removing it.
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    const ImportResult r = run(planImport({a, b}, dst, true));
    EXPECT_EQ(r.end, ImportEnd::DeleteFailed);
    EXPECT_EQ(r.trouble, Trouble::SourceReadOnly);
    // failedIndex is a's position in the plan. done stays 0 because a is not counted while its
    // source remains.
    EXPECT_EQ(r.failedIndex, 0);
    EXPECT_EQ(r.done, 0);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/a.jpg")), fileDigest(a));
    // The run stops at the first photo, so b is neither copied nor removed.
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/b.jpg")));
}

TEST_F(ImportEngine, UnwritableDestinationFailsAndAMoveKeepsItsSources)
{
    const QString a = file(QStringLiteral("a.jpg"), 3000);
    // 0555 removes write permission from the destination folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dst).constData(), 0555), 0);
    ImportResult r;
    {
        // The scope ends PlainPermissions before the folder's permission is given back below.
        testing_support::PlainPermissions plain; // root writes into any folder otherwise
        ASSERT_TRUE(plain.active());
        r = run(planImport({a}, dst, true));
    }
    ::chmod(QFile::encodeName(dst).constData(), 0755);
    EXPECT_EQ(r.end, ImportEnd::CopyFailed);
    EXPECT_EQ(r.trouble, Trouble::DestinationDenied);
    // error carries the system error number behind the failure.
    EXPECT_EQ(r.error, EACCES);
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(ImportEngine, APhotoLargerThanTheRoomLeftStopsAsAFullDestination)
{
    // A 64 KiB disk is mounted over the destination; when that is not possible the test is skipped
    // with the reason given.
    testing_support::SmallDisk disk(dst, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString a = file(QStringLiteral("a.jpg"), 3000);
    // 256 KiB is four times the whole disk, so the second photo cannot fit after the first.
    const QString big = file(QStringLiteral("big.jpg"), 256 * 1024);
    const ImportResult r = run(planImport({a, big}, dst, true));
    EXPECT_EQ(r.end, ImportEnd::CopyFailed);
    EXPECT_EQ(r.trouble, Trouble::DestinationFull);
    EXPECT_EQ(r.error, ENOSPC);
    // The first photo was moved, so done is 1 and the failure is at index 1.
    EXPECT_EQ(r.failedIndex, 1);
    EXPECT_EQ(r.done, 1);
    EXPECT_TRUE(QFileInfo::exists(big));
    // Hidden files are listed too, so this also shows no part-file of big.jpg was left.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(ImportEngine, MoveFromAWriteProtectedCardKeepsThePhotoAndSaysWhy)
{
    // The source folder becomes a small disk, standing in for a memory card.
    testing_support::SmallDisk card(src, 256 * 1024);
    if (!card.mounted())
        GTEST_SKIP() << card.why().toStdString();
    const QString a = file(QStringLiteral("a.jpg"), 3000);
    // The disk turns read-only after the photo is written, so reading still works but the delete
    // fails with EROFS.
    ASSERT_TRUE(card.makeReadOnly());
    const ImportResult r = run(planImport({a}, dst, true));
    EXPECT_EQ(r.end, ImportEnd::DeleteFailed);
    EXPECT_EQ(r.trouble, Trouble::SourceDiskReadOnly);
    EXPECT_EQ(r.error, EROFS);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(fileDigest(dst + QStringLiteral("/a.jpg")), fileDigest(a));
}

TEST_F(ImportEngine, MissingSourceStopsTheCopyThere)
{
    const QString a = file(QStringLiteral("a.jpg"), 3000);
    // gone.jpg is never created.
    const QString gone = src + QStringLiteral("/gone.jpg");
    const QString c = file(QStringLiteral("c.jpg"), 3000);
    const ImportResult r = run(planImport({a, gone, c}, dst, true));
    EXPECT_EQ(r.end, ImportEnd::CopyFailed);
    EXPECT_EQ(r.trouble, Trouble::SourceMissing);
    EXPECT_EQ(r.failedIndex, 1);
    EXPECT_EQ(r.done, 1);
    // a was moved before the stop.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(c));
    // Nothing after the missing photo is copied.
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/c.jpg")));
}

TEST_F(ImportEngine, CancelLeavesNoHalfFileBehind)
{
    // 96 MiB keeps the copy running long enough for the cancel to land on most disks.
    const QString big = file(QStringLiteral("big.dng"), 96 << 20);
    Copier copier;
    // The cancel is requested as soon as the first file starts.
    QObject::connect(&copier, &Copier::fileStarted, &copier, [&] { copier.cancel(); });
    ASSERT_TRUE(copier.start(planImport({big}, dst, true)));
    // A second start while a run is under way returns false.
    EXPECT_FALSE(copier.start(planImport({big}, dst, true))); // not twice at once
    ASSERT_TRUE(copier.waitForFinished(60000));
    // Cancelled in the middle, or (on a very fast disk) finished before the cancel was seen.
    if (copier.result().end == ImportEnd::Cancelled) {
        EXPECT_TRUE(QFileInfo::exists(big));
        EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/big.dng")));
    } else {
        EXPECT_EQ(copier.result().end, ImportEnd::Completed);
    }
    // In both outcomes, no part-file remains in the destination.
    EXPECT_TRUE(leftovers(dst).isEmpty());
}

TEST_F(ImportEngine, LeftoversOfAnInterruptedImportAreRemovedAtTheNextOne)
{
    // A stale part-file of the form the engine recognises, as left by an interrupted import.
    const QString stale = dst + QStringLiteral("/.a.jpg.orvpart-Ab12Cd");
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half");
    f.close();
    // This name has the same marker but no dash and suffix, and it must survive, so only the full
    // part-file form is removed.
    const QString keep = dst + QStringLiteral("/.hidden-note.orvpart");
    QFile k(keep);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.close();
    // The cleanup happens during an ordinary later import into the same folder.
    EXPECT_EQ(run(planImport({file(QStringLiteral("b.jpg"), 10)}, dst, false)).end, ImportEnd::Completed);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(keep));
}

// The cause told for a copy that failed: what the system said of the
// destination, and a copy that differs only when it was read back whole.
TEST(ImportTrouble, ACopyThatFailedIsToldByWhatTheSystemSaid)
{
    struct Case {
        plat::CopyStatus status;
        int error;
        Trouble expected;
    };
    // Each row pairs a copy status and a system error number with the Trouble that troubleOf must
    // report.
    const Case cases[] = {
        {plat::CopyStatus::TargetFailed, ENOSPC, Trouble::DestinationFull},
        {plat::CopyStatus::TargetFailed, EDQUOT, Trouble::DestinationFull},
        {plat::CopyStatus::TargetFailed, EACCES, Trouble::DestinationDenied},
        {plat::CopyStatus::TargetFailed, EROFS, Trouble::DestinationReadOnly},
        {plat::CopyStatus::TargetFailed, EIO, Trouble::DestinationFault},
        {plat::CopyStatus::VerifyFailed, 0, Trouble::CopyDiffers},
        {plat::CopyStatus::VerifyFailed, EIO, Trouble::DestinationFault},
        {plat::CopyStatus::VerifyFailed, ENOSPC, Trouble::DestinationFull},
        {plat::CopyStatus::SourceFailed, ENOENT, Trouble::SourceMissing},
        {plat::CopyStatus::SourceFailed, EIO, Trouble::SourceUnreadable},
    };
    for (const Case& c : cases) {
        // Only status and error are set here; the other fields keep their defaults.
        plat::VerifiedCopy failed;
        failed.status = c.status;
        failed.error = c.error;
        // The streamed status and error number identify which row failed.
        EXPECT_EQ(troubleOf(failed), c.expected) << int(c.status) << " errno " << c.error;
    }
}

} // namespace
