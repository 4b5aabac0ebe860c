// Output names from the pattern: the cases a photographer meets.
#include "tools/export/ExportNaming.h"

#include <gtest/gtest.h>

using namespace export_images;

namespace {

struct NameCase {
    const char* name;
    QString pattern, source;
    int number;
    QString expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class OutputName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputName, FollowsThePattern)
{
    EXPECT_EQ(outputName(GetParam().pattern, GetParam().source, GetParam().number), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputName,
    ::testing::Values(NameCase{"name kept", "%s", "IMG_0001.JPG", 1, "IMG_0001.JPG"},
                      NameCase{"tenth raw", "Boda_%d", "x.nef", 10, "Boda_10.nef"},
                      NameCase{"name twice", "%s_%s", "a.jpg", 1, "a_a.jpg"},
                      NameCase{"no extension", "%s-web", "README", 3, "README-web"},
                      NameCase{"last dot only", "%s", "a.b.jpg", 1, "a.b.jpg"},
                      NameCase{"stem with dots", "%s_%d", "a.b.jpg", 2, "a.b_2.jpg"},
                      NameCase{"percent d in a name stays", "%s", "x%d.jpg", 7, "x%d.jpg"},
                      NameCase{"number then name", "%d_%s", "x%d.jpg", 7, "7_x%d.jpg"},
                      NameCase{"upper case is no placeholder", "%S_%D", "a.jpg", 1, "%S_%D.jpg"},
                      NameCase{"no placeholder", "fixed", "a.tif", 4, "fixed.tif"},
                      NameCase{"extension keeps its case", "web_%d", "DSC.JpEg", 12, "web_12.JpEg"},
                      NameCase{"hidden name", "%s_1", ".jpg", 1, "_1.jpg"}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(OutputNames, NumberTheListFromOneInItsOrder)
{
    EXPECT_EQ(outputNames(QStringLiteral("foto_%d"), {QStringLiteral("c.jpg"), QStringLiteral("a.JPG"), QStringLiteral("b")}),
              (QStringList{QStringLiteral("foto_1.jpg"), QStringLiteral("foto_2.JPG"), QStringLiteral("foto_3")}));
    // Without a placeholder every entry gets the same name.
    EXPECT_EQ(outputNames(QStringLiteral("same"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}),
              (QStringList{QStringLiteral("same.jpg"), QStringLiteral("same.jpg")}));
}

TEST(PlainFileName, RefusesWhatIsNoFileInTheFolder)
{
    EXPECT_TRUE(isPlainFileName(QStringLiteral("a.jpg")));
    EXPECT_TRUE(isPlainFileName(QStringLiteral("..a")));
    EXPECT_TRUE(isPlainFileName(QStringLiteral("...")));
    for (const char* bad : {"", ".", "..", "a/b.jpg", "/", "../x.jpg"})
        EXPECT_FALSE(isPlainFileName(QLatin1String(bad))) << bad;
}

} // namespace
