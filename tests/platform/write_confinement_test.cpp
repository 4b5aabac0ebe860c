// In-place changes confined to the folder on screen: every writer that
// changes an existing file (rewrites of pixels or metadata, deletion, rename)
// leaves a file outside that folder byte for byte as it was, however its path
// is spelled, and still works inside it. New files, the program's own
// documents and a folder granted by a window are not held to it.
#include "platform/atomic_file.h"
#include "platform/jpeg_lossless.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"
#include "platform/staged_file.h"
#include "platform/write_confinement.h"
#include "tests/support/file_checks.h"
#include "tests/support/photo_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using testing_support::readBytes;

// A writer of the program, as its window calls it on one photo; true when it
// says it changed the file.
struct Writer {
    const char* name;
    std::function<bool(const QString& photo)> change;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

bool metaOk(const meta::WriteResult& r) { return r.ok(); }

const Writer kWriters[] = {
    {"IptcFields", [](const QString& p) { return metaOk(meta::writeIptc(p, meta::iptc::City, {QStringLiteral("Toledo")})); }},
    {"GpsWrite", [](const QString& p) { return metaOk(meta::writeGps(p, {40.4167754, -3.7037902})); }},
    {"GpsDelete",
     [](const QString& p) {
         // A photo with a position, so that deleting it is a change.
         return metaOk(meta::deleteGps(p));
     }},
    {"LosslessTurn", [](const QString& p) { return plat::rotateJpegLossless(p, 1); }},
    {"WholeRewrite", [](const QString& p) { return plat::replaceFileAtomically(p, testing_support::photoBytes()); }},
    {"CopyOver",
     [](const QString& p) {
         const QString source = QFileInfo(p).absolutePath() + QStringLiteral("/../source.bin");
         return plat::copyFileAtomically(source, p);
     }},
    {"StagedBytes",
     [](const QString& p) {
         plat::StagedFile staged = plat::StagedFile::fromBytes(p, QByteArray("new"));
         return staged.valid() && staged.commit();
     }},
    {"HeadAndTail",
     [](const QString& p) {
         plat::StagedFile staged = plat::StagedFile::fromHeadAndTail(p, QByteArray("head"), p, 2);
         return staged.valid() && staged.commit();
     }},
    {"Delete", [](const QString& p) { return plat::removeInPlace(p); }},
    {"RenameAway",
     [](const QString& p) {
         const QFileInfo info(p);
         return plat::renameInPlace(p, info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-renamed.jpg"))
             == plat::RenameResult::Done;
     }},
};

// The folder on screen and another folder beside it, in a folder of their own.
class TwoFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        screen = root.filePath(QStringLiteral("pantalla"));
        other = root.filePath(QStringLiteral("otra"));
        ASSERT_TRUE(QDir().mkpath(screen));
        ASSERT_TRUE(QDir().mkpath(other));
    }
    QTemporaryDir root;
    QString screen, other;
};

class InPlaceWriters : public TwoFolders, public ::testing::WithParamInterface<Writer> {
protected:
    void SetUp() override
    {
        TwoFolders::SetUp();
        if (HasFatalFailure())
            return;
        // What a copy over a photo takes its bytes from.
        ASSERT_TRUE(QFile(root.filePath(QStringLiteral("source.bin"))).open(QIODevice::WriteOnly));
        inside = photo(screen + QStringLiteral("/a.jpg"));
        outside = photo(other + QStringLiteral("/b.jpg"));
        again = photo(other + QStringLiteral("/c.jpg"));
        confinement.emplace();
        confinement->setFolder(screen);
    }

    QString photo(const QString& path)
    {
        testing_support::PhotoRecipe recipe;
        recipe.size = QSize(64, 48);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        EXPECT_TRUE(meta::writeGps(path, {10.0, 20.0}).ok());
        return path;
    }

    QString inside, outside, again;
    std::optional<plat::InPlaceConfinement> confinement;
};

// However the path reaches the writer, the photo of the other folder stays
// as it was, and nothing of ours is left beside it.
TEST_P(InPlaceWriters, LeaveAPhotoOutsideTheFolderOnScreenByteForByte)
{
    ASSERT_TRUE(QFile::link(other, screen + QStringLiteral("/enlace")));
    const QByteArray before = readBytes(outside);
    const QStringList spellings = {
        outside,
        screen + QStringLiteral("/../otra/b.jpg"),  // ".." out of the folder on screen
        screen + QStringLiteral("/enlace/b.jpg"),   // through a linked sub-folder
        QStringLiteral("%1/./otra//b.jpg").arg(root.path()),
    };
    for (const QString& path : spellings) {
        EXPECT_FALSE(GetParam().change(path)) << path.toStdString();
        EXPECT_EQ(readBytes(outside), before) << path.toStdString();
    }
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
}

TEST_P(InPlaceWriters, StillChangeAPhotoOfTheFolderOnScreen)
{
    const QByteArray before = readBytes(inside);
    EXPECT_TRUE(GetParam().change(inside));
    EXPECT_NE(readBytes(inside), before);
}

// The folder on screen reached by another name is that folder.
TEST_P(InPlaceWriters, TellTheFolderOnScreenByWhatItIsNotByItsName)
{
    const QString alias = root.filePath(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(screen, alias));
    const QByteArray before = readBytes(inside);
    EXPECT_TRUE(GetParam().change(alias + QStringLiteral("/a.jpg")));
    EXPECT_NE(readBytes(inside), before);
}

// A window's grant lets its folder in while it lives; with no confinement
// alive (a tool or test on files of its own) nothing is held back.
TEST_P(InPlaceWriters, AGrantedFolderIsAllowedOnlyWhileTheGrantLives)
{
    const QByteArray before = readBytes(outside);
    {
        plat::InPlaceFolderGrant grant(other);
        EXPECT_TRUE(GetParam().change(outside));
        EXPECT_NE(readBytes(outside), before);
    }
    const QByteArray againBefore = readBytes(again);
    EXPECT_FALSE(GetParam().change(again));
    EXPECT_EQ(readBytes(again), againBefore);

    confinement.reset();
    EXPECT_TRUE(GetParam().change(again));
    EXPECT_NE(readBytes(again), againBefore);
}

INSTANTIATE_TEST_SUITE_P(Writers, InPlaceWriters, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

class Confinement : public TwoFolders {
protected:
    QString file(const QString& path, const QByteArray& bytes = "old")
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// A folder made anew under the old name is another folder: what the user
// chose was the one that went away.
TEST_F(Confinement, AFolderMadeAgainUnderTheSameNameIsNotTheOneChosen)
{
    plat::InPlaceConfinement confinement;
    confinement.setFolder(screen);
    ASSERT_TRUE(QDir().rename(screen, root.filePath(QStringLiteral("apartada"))));
    ASSERT_TRUE(QDir().mkpath(screen));
    const QString photo = file(screen + QStringLiteral("/a.jpg"));
    EXPECT_FALSE(plat::replaceFileAtomically(photo, "new"));
    EXPECT_EQ(readBytes(photo), QByteArray("old"));
    // The folder moved away is still the chosen one, by what it is.
    const QString moved = file(root.filePath(QStringLiteral("apartada/b.jpg")));
    EXPECT_TRUE(plat::replaceFileAtomically(moved, "new"));
}

// Staged while its folder was on screen, put in place after another folder
// came: the change is refused then, and the file stays.
TEST_F(Confinement, ACommitAfterTheFolderOnScreenChangedIsRefused)
{
    plat::InPlaceConfinement confinement;
    confinement.setFolder(screen);
    const QString photo = file(screen + QStringLiteral("/a.jpg"));
    QString error;
    plat::StagedFile staged = plat::StagedFile::fromBytes(photo, "new", &error);
    ASSERT_TRUE(staged.valid()) << error.toStdString();
    confinement.setFolder(other);
    EXPECT_FALSE(staged.commit(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(photo), QByteArray("old"));
    EXPECT_EQ(QDir(screen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.jpg")});
}

// New files go anywhere the user chose (exports, copies beside the photo,
// projects): they are no change of a photo in place.
TEST_F(Confinement, NewFilesAndTheProgramsOwnDocumentsAreNotHeldToIt)
{
    plat::InPlaceConfinement confinement;
    confinement.setFolder(screen);
    const QString exported = file(other + QStringLiteral("/export.jpg"));
    EXPECT_TRUE(plat::replaceFileAtomically(exported, "new", nullptr, {.replaceLink = true}));
    EXPECT_EQ(readBytes(exported), QByteArray("new"));
    EXPECT_TRUE(plat::replaceFileAtomically(other + QStringLiteral("/WM_a.jpg"), "new", nullptr, {.keepExisting = true}));
    const QString project = file(other + QStringLiteral("/shoot.qxp"));
    EXPECT_TRUE(plat::copyFileAtomically(exported, project, nullptr, {.ownDocument = true}));
    EXPECT_EQ(readBytes(project), QByteArray("new"));
    // A file that is not there yet is no change in place either.
    EXPECT_TRUE(plat::replaceFileAtomically(other + QStringLiteral("/new.bin"), "new"));
    // But the same document written as a plain replacement is refused.
    EXPECT_FALSE(plat::copyFileAtomically(exported, file(other + QStringLiteral("/old.qxp")), nullptr));
}

// A rename into another folder, or from it, changes that folder.
TEST_F(Confinement, ARenameIsConfinedAtBothEnds)
{
    plat::InPlaceConfinement confinement;
    confinement.setFolder(screen);
    const QString a = file(screen + QStringLiteral("/a.jpg"));
    const QString b = file(other + QStringLiteral("/b.jpg"));
    QString error;
    EXPECT_EQ(plat::renameInPlace(a, other + QStringLiteral("/a.jpg"), &error), plat::RenameResult::Failed);
    EXPECT_EQ(plat::renameInPlace(b, screen + QStringLiteral("/b.jpg"), &error), plat::RenameResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(plat::renameInPlace(a, screen + QStringLiteral("/c.jpg")), plat::RenameResult::Done);
}

// A name with a NUL reaches another file than the one it shows; no folder
// (nothing on screen yet) allows nothing.
TEST_F(Confinement, ANameCutShortOrNoFolderOnScreenIsRefused)
{
    plat::InPlaceConfinement confinement;
    const QString photo = file(screen + QStringLiteral("/a.jpg"));
    EXPECT_FALSE(plat::inPlaceRefusal(photo).isEmpty());
    confinement.setFolder(screen);
    EXPECT_TRUE(plat::inPlaceRefusal(photo).isEmpty());
    EXPECT_FALSE(plat::inPlaceRefusal(photo + QChar(0) + QStringLiteral("/../x.jpg")).isEmpty());
    EXPECT_FALSE(plat::removeInPlace(screen + QStringLiteral("/a.jpg") + QChar(0)));
    EXPECT_TRUE(QFileInfo::exists(photo));
}

} // namespace
