// The checks before an export, in their order and with their messages, and
// the refusal of targets that are the export's own sources.
#include "tests/support/photo_factory.h"
#include "tools/export/ExportCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace export_images;

namespace {

struct FormCase {
    const char* name;
    ExportForm form;
    QString message;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

ExportForm base()
{
    ExportForm f;
    f.pattern = QStringLiteral("%s");
    f.destination = QStringLiteral("/tmp/out/");
    return f;
}
ExportForm with(std::function<void(ExportForm&)> change)
{
    ExportForm f = base();
    change(f);
    return f;
}

class FormChecks : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormChecks, FirstFailingCheckNamesItsMessage)
{
    EXPECT_EQ(checkForm(GetParam().form), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormChecks,
    ::testing::Values(
        FormCase{"all fine", base(), ""},
        FormCase{"pattern of one", with([](ExportForm& f) { f.pattern = "x"; }), "MsgBox1"},
        // The pattern comes first, whatever else is wrong.
        FormCase{"pattern before destination", with([](ExportForm& f) { f.pattern = ""; f.destination = ""; }), "MsgBox1"},
        FormCase{"side empty", with([](ExportForm& f) { f.resize = true; }), "MsgBox7"},
        FormCase{"side with a letter", with([](ExportForm& f) { f.resize = true; f.side = "8a"; }), "MsgBox10"},
        FormCase{"side with a blank", with([](ExportForm& f) { f.resize = true; f.side = "80 0"; }), "MsgBox10"},
        FormCase{"side with a sign", with([](ExportForm& f) { f.resize = true; f.side = "-800"; }), "MsgBox10"},
        FormCase{"side of two", with([](ExportForm& f) { f.resize = true; f.side = "2"; }), "MsgBox11"},
        FormCase{"side of three", with([](ExportForm& f) { f.resize = true; f.side = "3"; }), ""},
        FormCase{"side with leading zero", with([](ExportForm& f) { f.resize = true; f.side = "0800"; }), ""},
        FormCase{"side ignored unticked", with([](ExportForm& f) { f.side = "xx"; }), ""},
        FormCase{"huge side passes (fails to encode)", with([](ExportForm& f) { f.resize = true; f.side = "99999999999999999999999"; }), ""},
        FormCase{"dpi empty", with([](ExportForm& f) { f.dpi = true; f.dpiText = ""; }), "MsgBox9"},
        FormCase{"dpi letters", with([](ExportForm& f) { f.dpi = true; f.dpiText = "3OO"; }), "MsgBox10"},
        FormCase{"dpi zero", with([](ExportForm& f) { f.dpi = true; f.dpiText = "0"; }), "MsgBox10"},
        FormCase{"dpi beyond JFIF", with([](ExportForm& f) { f.dpi = true; f.dpiText = "65536"; }), "MsgBox10"},
        FormCase{"dpi at JFIF limit", with([](ExportForm& f) { f.dpi = true; f.dpiText = "65535"; }), ""},
        FormCase{"side before dpi", with([](ExportForm& f) { f.resize = true; f.dpi = true; f.dpiText = ""; }), "MsgBox7"},
        FormCase{"destination of two", with([](ExportForm& f) { f.destination = "/a"; }), "MsgBox2"},
        FormCase{"destination of three", with([](ExportForm& f) { f.destination = "/ab"; }), ""},
        FormCase{"dpi before destination", with([](ExportForm& f) { f.dpi = true; f.dpiText = "x"; f.destination = ""; }), "MsgBox10"}),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ExportSettingsRead, ValuesComeOutAsNumbers)
{
    ExportForm f = base();
    f.resize = true;
    f.side = QStringLiteral("0800");
    f.quality = 75;
    f.dpi = true;
    f.dpiText = QStringLiteral("300");
    ExportSettings s;
    ASSERT_EQ(checkForm(f, &s), QString());
    EXPECT_TRUE(s.resize);
    EXPECT_EQ(s.side, 800);
    EXPECT_EQ(s.quality, 75);
    EXPECT_EQ(s.dpi, 300);
    EXPECT_EQ(digitsValue(QStringLiteral("99999999999999999999999")), std::numeric_limits<qint64>::max());
    EXPECT_FALSE(digitsValue(QString()).has_value());
}

class TargetChecks : public ::testing::Test {
protected:
    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing_support::writeBytes(path, name.toUtf8()));
        return path;
    }
    QTemporaryDir dir;
};

// Exporting with "%s" into the photos' own folder would destroy the originals.
TEST_F(TargetChecks, ASourceIsNeverATarget)
{
    const QString a = file("a.jpg");
    const QString b = file("b.jpg");
    EXPECT_EQ(checkOutputs({a, b}, dir.path(), {"a.jpg", "b.jpg"}), "MsgBox13");
    EXPECT_EQ(checkOutputs({a, b}, dir.path() + "/", {"x_a.jpg", "x_b.jpg"}), "");
    // Through another spelling of the folder, or a link to it.
    EXPECT_EQ(checkOutputs({a}, dir.path() + "/./", {"a.jpg"}), "MsgBox13");
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("link")));
    EXPECT_EQ(checkOutputs({a}, dir.filePath("link"), {"a.jpg"}), "MsgBox13");
}

// "2.jpg, 1.jpg" with "%d": the first output would be the second source.
TEST_F(TargetChecks, ChainsOfSourcesAndTargetsAreRefused)
{
    const QString two = file("2.jpg");
    const QString one = file("1.jpg");
    EXPECT_EQ(checkOutputs({two, one}, dir.path(), {"1.jpg", "2.jpg"}), "MsgBox13");
    EXPECT_EQ(checkOutputs({two}, dir.path(), {"1.jpg"}), ""); // 1.jpg is no source of this export
}

TEST_F(TargetChecks, AHardLinkToASourceIsThatSource)
{
    const QString a = file("a.jpg");
    QDir().mkpath(dir.filePath("out"));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.filePath("out/a.jpg")).constData()), 0);
    EXPECT_EQ(checkOutputs({a}, dir.filePath("out"), {"a.jpg"}), "MsgBox13");
}

TEST_F(TargetChecks, NamesThatLeaveTheFolderAreRefused)
{
    const QString a = file("a.jpg");
    for (const char* name : {"sub/a.jpg", ".", "..", "", "../a.jpg"})
        EXPECT_EQ(checkOutputs({a}, dir.filePath("out"), {QLatin1String(name)}), "MsgBox12") << name;
}

TEST_F(TargetChecks, TheFirstExistingTargetIsFound)
{
    const QString b = file("b.jpg");
    EXPECT_EQ(firstExistingTarget({dir.filePath("a.jpg"), b, dir.filePath("c.jpg")}), b);
    EXPECT_EQ(firstExistingTarget({dir.filePath("a.jpg")}), QString());
    EXPECT_EQ(targetPaths(QStringLiteral("/x/y/"), {"a.jpg"}), QStringList{"/x/y/a.jpg"});
    EXPECT_EQ(targetPaths(QStringLiteral("/x/y"), {"a.jpg"}), QStringList{"/x/y/a.jpg"});
    EXPECT_EQ(targetPaths(QStringLiteral("/"), {"a.jpg"}), QStringList{"/a.jpg"});
}

struct CollisionCase {
    const char* what;
    QStringList names;
    bool destinationIgnoresCase;
    QString message;
};

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.what; }

class NameCollisions : public ::testing::TestWithParam<CollisionCase> {};

// Two photos on one name would leave only the last: refused before anything
// is written. Names that differ in letter case alone are two files where the
// destination tells them apart, one file where it does not.
TEST_P(NameCollisions, TwoPhotosOnOneFileAreRefused)
{
    const CollisionCase& c = GetParam();
    QTemporaryDir dir;
    QStringList sources;
    for (int i = 0; i < c.names.size(); ++i)
        sources << dir.filePath(QStringLiteral("src%1.jpg").arg(i));
    int asked = 0;
    const LetterCaseProbe probe = [&](const QString&) {
        ++asked;
        return c.destinationIgnoresCase;
    };
    EXPECT_EQ(checkOutputs(sources, dir.filePath(QStringLiteral("out")), c.names, probe), c.message);
    // The destination is probed only for names that differ in letter case alone.
    QStringList folded;
    for (const QString& name : c.names)
        folded << name.toCaseFolded();
    folded.removeDuplicates();
    QStringList distinct = c.names;
    distinct.removeDuplicates();
    EXPECT_EQ(asked > 0, distinct.size() == c.names.size() && folded.size() < distinct.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameCollisions,
    ::testing::Values(
        CollisionCase{"a pattern without placeholders", {"boda.jpg", "boda.jpg", "boda.jpg"}, false, "MsgBox14"},
        CollisionCase{"two of three alike", {"a.jpg", "b.jpg", "a.jpg"}, false, "MsgBox14"},
        CollisionCase{"all distinct", {"a.jpg", "b.jpg", "c.jpg"}, true, ""},
        CollisionCase{"case apart where told apart", {"IMG_1.jpg", "img_1.jpg"}, false, ""},
        CollisionCase{"case apart where not told apart", {"IMG_1.jpg", "img_1.jpg"}, true, "MsgBox14"},
        CollisionCase{"extensions in two cases", {"x.JPG", "x.jpg"}, true, "MsgBox14"},
        CollisionCase{"a name that cannot be comes first", {"a/b.jpg", "a/b.jpg"}, false, "MsgBox12"}),
    [](const ::testing::TestParamInfo<CollisionCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A link in the destination is replaced, not written through: a link there
// to a source is no reason to refuse. A source that is itself a link names
// the photo it points to, which an output must not replace.
TEST_F(TargetChecks, LinksAreEntriesInTheDestinationAndPhotosAsSources)
{
    const QString a = file("a.jpg");
    QDir().mkpath(dir.filePath("out"));
    ASSERT_TRUE(QFile::link(a, dir.filePath("out/a.jpg")));
    EXPECT_EQ(checkOutputs({a}, dir.filePath("out"), {"a.jpg"}), "");
    EXPECT_EQ(firstExistingTarget({dir.filePath("out/a.jpg")}), dir.filePath("out/a.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing.jpg"), dir.filePath("out/dangling.jpg")));
    EXPECT_EQ(firstExistingTarget({dir.filePath("out/dangling.jpg")}), dir.filePath("out/dangling.jpg"));

    // The grid shows "shoot/b.jpg", a link to the photo in "card": exporting into "card" would replace it.
    const QString real = file("b.jpg");
    QDir().mkpath(dir.filePath("shoot"));
    const QString shown = dir.filePath("shoot/b.jpg");
    ASSERT_TRUE(QFile::link(real, shown));
    EXPECT_EQ(checkOutputs({shown}, dir.path(), {"b.jpg"}), "MsgBox13");
    // Nor may an output replace the link the grid shows.
    EXPECT_EQ(checkOutputs({shown}, dir.filePath("shoot"), {"b.jpg"}), "MsgBox13");
}

} // namespace
