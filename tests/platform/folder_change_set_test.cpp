// What a run of folder watching events comes to, path by path: the same
// result as applying the events one at a time, in a handful of changes.
#include "platform/folder_change_set.h"

#include <QSet>

#include <gtest/gtest.h>

using plat::FolderChange;
using plat::FolderChangeSet;
using plat::FolderEvent;

namespace {

FolderEvent added(const char* p) { return {FolderChange::Added, QLatin1String(p), {}}; }
FolderEvent removed(const char* p) { return {FolderChange::Removed, QLatin1String(p), {}}; }
FolderEvent modified(const char* p) { return {FolderChange::Modified, QLatin1String(p), {}}; }
FolderEvent renamed(const char* from, const char* to) { return {FolderChange::RenamedNew, QLatin1String(to), QLatin1String(from)}; }
FolderEvent oldName(const char* p) { return {FolderChange::RenamedOld, QLatin1String(p), {}}; }

struct Case {
    const char* name;
    QStringList before; // items before the events
    bool renamesInPlace;
    QList<FolderEvent> events;
    QStringList removed;
    QStringList added;
    QStringList modified;
    QList<QPair<QString, QString>> renamed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NetChanges : public ::testing::TestWithParam<Case> {};

TEST_P(NetChanges, AreWhatTheEventsComeTo)
{
    const Case& c = GetParam();
    const QSet<QString> before(c.before.cbegin(), c.before.cend());
    int asked = 0;
    FolderChangeSet set([&](const QString& path) { ++asked; return before.contains(path); }, c.renamesInPlace);
    set.add(c.events);
    EXPECT_EQ(set.removed(), c.removed);
    EXPECT_EQ(set.added(), c.added);
    EXPECT_EQ(set.modified(), c.modified);
    EXPECT_EQ(set.renamed(), c.renamed);
    EXPECT_EQ(set.isEmpty(), c.removed.isEmpty() && c.added.isEmpty() && c.modified.isEmpty() && c.renamed.isEmpty());
    // Each path is looked up once, however many events name it.
    QSet<QString> paths;
    for (const FolderEvent& e : c.events) {
        paths.insert(e.path);
        if (!e.oldPath.isEmpty())
            paths.insert(e.oldPath);
    }
    EXPECT_EQ(asked, paths.size());
}

const Case kCases[] = {
    {"NewFilesInTheirOrder", {"a"}, false, {added("c"), added("b")}, {}, {"c", "b"}, {}, {}},
    {"AddedAgainIsNothingNew", {"a"}, false, {added("a")}, {}, {}, {}, {}},
    {"GoneFile", {"a", "b"}, false, {removed("b")}, {"b"}, {}, {}, {}},
    {"GoneWithoutItemIsNothing", {"a"}, false, {removed("x"), oldName("y")}, {}, {}, {}, {}},
    {"ChangedFile", {"a"}, false, {modified("a"), modified("a")}, {}, {}, {"a"}, {}},
    {"ChangeOfAnUnknownFileIsNothing", {"a"}, false, {modified("x")}, {}, {}, {}, {}},
    {"AddedThenGoneIsNothing", {}, false, {added("n"), modified("n"), removed("n")}, {}, {}, {}, {}},
    {"AddedThenChangedIsJustNew", {}, false, {added("n"), modified("n")}, {}, {"n"}, {}, {}},
    {"GoneAndBackIsANewItem", {"a"}, false, {removed("a"), added("a")}, {"a"}, {"a"}, {}, {}},
    {"ChangedThenGoneIsGone", {"a"}, false, {modified("a"), removed("a")}, {"a"}, {}, {}, {}},
    {"RenameIsRemovalAndAddition", {"a"}, false, {renamed("a", "z")}, {"a"}, {"z"}, {}, {}},
    {"RenameThereAndBackLosesTheItem", {"a"}, false, {renamed("a", "z"), renamed("z", "a")}, {"a"}, {"a"}, {}, {}},
    {"RenameOfAnUnknownFileIsAnAddition", {}, false, {renamed("x", "z")}, {}, {"z"}, {}, {}},
    {"RenameInPlace", {"a", "b"}, true, {renamed("a", "z")}, {}, {}, {}, {{"a", "z"}}},
    {"RenameChainInPlace", {"a"}, true, {renamed("a", "b"), renamed("b", "c")}, {}, {}, {}, {{"a", "c"}}},
    {"RenameThereAndBackInPlaceIsNothing", {"a"}, true, {renamed("a", "z"), renamed("z", "a")}, {}, {}, {}, {}},
    {"RenameOverAnotherItemInPlace", {"a", "b"}, true, {renamed("a", "b")}, {"a"}, {}, {"b"}, {}},
    {"RenameOfANewFileInPlace", {}, true, {added("n"), renamed("n", "m")}, {}, {"m"}, {}, {}},
    {"BurstOfEverything", {"a", "b", "c", "d"}, false,
     {added("n1"), renamed("a", "r1"), removed("b"), added("n2"), modified("c"), removed("n1"), renamed("d", "r2")},
     {"a", "b", "d"}, {"r1", "n2", "r2"}, {"c"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Runs, NetChanges, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
