// What the tool host answers its one-photo tools (review, EXIF viewer,
// histogram) when they ask which photo to open on.
#include "tests/support/fake_tool_host.h"

#include <gtest/gtest.h>

namespace {

struct OpensOnCase {
    const char* name;
    int focused;
    QList<int> selection;
    int expected;
};

class CurrentOrFirstSelected : public ::testing::TestWithParam<OpensOnCase> {};

TEST_P(CurrentOrFirstSelected, FocusedElseFirstInGridOrderElseNone)
{
    testing_support::FakeToolHost host;
    host.photos = {QStringLiteral("/f/a.jpg"), QStringLiteral("/f/b.jpg"), QStringLiteral("/f/c.jpg"),
                   QStringLiteral("/f/d.jpg")};
    host.selected = GetParam().focused;
    host.selection = GetParam().selection;
    EXPECT_EQ(host.currentOrFirstSelected(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ToolHost, CurrentOrFirstSelected,
    ::testing::Values(
        // The focused photo wins even when it is not the first selected one.
        OpensOnCase{"FocusedPhoto", 2, {1, 2, 3}, 2},
        // Nothing focused: the first selected in grid order, not in picking order.
        OpensOnCase{"NoneFocusedSomeSelected", -1, {3, 1}, 1},
        OpensOnCase{"NothingSelected", -1, {}, -1}),
    [](const ::testing::TestParamInfo<OpensOnCase>& info) { return std::string(info.param.name); });

} // namespace
