// The elevation profile: one column per pixel from every height of the
// track, whatever its length.
#include "geotag/gpx/ElevationProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(ElevationProfile, OneColumnPerPixelFromAllHeights)
{
    ElevationProfile profile;
    QVector<std::optional<int>> heights(100000, 600);
    heights[12345] = 2500; // a single high point is not lost between columns
    profile.setHeights(heights);
    const auto columns = profile.columns(400);
    ASSERT_EQ(columns.size(), 400);
    EXPECT_EQ(columns[12345 * 400 / 100000], 2500);
    EXPECT_EQ(columns[0], 600);
    EXPECT_EQ(columns[399], 600);
}

TEST(ElevationProfile, FewPointsSpreadAndMissingHeightsLeaveGaps)
{
    ElevationProfile profile;
    profile.setHeights({100, std::nullopt, 300, -20});
    const auto columns = profile.columns(8);
    EXPECT_EQ(columns, (QVector<std::optional<int>>{100, 100, std::nullopt, std::nullopt, 300, 300, -20, -20}));
    profile.clear();
    EXPECT_TRUE(profile.columns(8).isEmpty());
}

} // namespace
