// Names that are not valid UTF-8 are found (Qt's listings skip them) and
// shown byte for byte; valid names of any script are left alone.
#include "platform/file_names.h"
#include "platform/folder_watcher.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Name {
    QByteArray bytes;
    bool roundTrips;
    QString shown;
};

class Names : public ::testing::TestWithParam<Name> {};

TEST_P(Names, AreJudgedAndShown)
{
    EXPECT_EQ(plat::nameRoundTrips(GetParam().bytes), GetParam().roundTrips);
    EXPECT_EQ(plat::displayName(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Names,
    ::testing::Values(Name{"IMG_0001.JPG", true, QStringLiteral("IMG_0001.JPG")},
                      Name{"Sesi\xc3\xb3n \xe5\x86\x99\xe7\x9c\x9f.jpg", true, QString::fromUtf8("Sesión 写真.jpg")},
                      Name{"a\xff\xfe.jpg", false, QStringLiteral("a\\xFF\\xFE.jpg")},
                      Name{"Sesi\xf3n.jpg", false, QStringLiteral("Sesi\\xF3n.jpg")},        // Latin-1 from Windows
                      Name{"half\xc3.jpg", false, QStringLiteral("half\\xC3.jpg")},          // a sequence cut short
                      Name{"over\xc0\xaf.jpg", false, QStringLiteral("over\\xC0\\xAF.jpg")}, // overlong "/"
                      Name{"\xf0\x9f\x93\xb7 photo.jpg", true, QString::fromUtf8("📷 photo.jpg")}));

int touch(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
        ::close(fd);
    }
    return fd;
}

TEST(FilesWithUnreadableNames, AreFoundWhereQtSeesNothing)
{
    QTemporaryDir dir;
    const QByteArray at = QFile::encodeName(dir.path()) + '/';
    ASSERT_GE(touch(at + "good.jpg"), 0);
    ASSERT_GE(touch(at + "a\xff\xfe.jpg"), 0);
    ASSERT_GE(touch(at + "z\xe9.txt"), 0);
    ASSERT_EQ(::mkdir((at + "folder\xff").constData(), 0755), 0); // folders are not files
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"good.jpg"}); // what Qt lists
    EXPECT_EQ(plat::filesWithUnreadableNames(dir.path()), (QList<QByteArray>{"a\xff\xfe.jpg", "z\xe9.txt"}));
}

TEST(FolderWatcherNames, AnUnreadableArrivalIsToldOnceAndNotAdded)
{
    QTemporaryDir dir;
    plat::FolderWatcher watcher;
    watcher.setFileTypeMask({QStringLiteral("jpg")});
    ASSERT_TRUE(watcher.setFolder(dir.path()));
    QList<QByteArray> unreadable;
    QStringList added;
    QObject::connect(&watcher, &plat::FolderWatcher::unreadableName, [&](const QByteArray& n) { unreadable.append(n); });
    QObject::connect(&watcher, &plat::FolderWatcher::fileAdded, [&](const QString& p) { added.append(QFileInfo(p).fileName()); });

    const QByteArray at = QFile::encodeName(dir.path()) + '/';
    ASSERT_GE(touch(at + "a\xff\xfe.jpg"), 0);
    ASSERT_GE(touch(at + "a\xff\xfe.jpg"), 0); // written again
    ASSERT_GE(touch(at + "notes\xff.txt"), 0); // not a photo
    ASSERT_EQ(::rename((at + "a\xff\xfe.jpg").constData(), (at + "b\xff.jpg").constData()), 0);
    ASSERT_GE(touch(at + "marker.jpg"), 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return added.contains(QStringLiteral("marker.jpg")); }, 5000));
    EXPECT_EQ(unreadable, (QList<QByteArray>{"a\xff\xfe.jpg", "b\xff.jpg"}));
    EXPECT_EQ(added, QStringList{"marker.jpg"});
}

} // namespace
