// Where the maps come from: the settings' tile addresses, geocoder and
// offline switch, with defaults for what is missing or unusable.
#include "geotag/maps/MapSettings.h"
#include "services/SettingsStore.h"
#include "tests/support/installed_config.h"

#include <gtest/gtest.h>

namespace {

TEST(MapSettings, AFreshInstallationUsesOpenStreetMapOnlineForTheRoadMap)
{
    qunsetenv("ORVINTA_MAPS_OFFLINE");
    SettingsStore store(testing_support::installFreshConfig());
    const maps::MapSettings s = maps::MapSettings::read(store);
    qputenv("ORVINTA_MAPS_OFFLINE", "1");
    EXPECT_EQ(s.tiles[0].url, QString::fromUtf8(maps::kDefaultRoadTiles));
    EXPECT_TRUE(s.tiles[0].attribution.contains(QStringLiteral("OpenStreetMap")));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(s.tiles[i].configured());
    EXPECT_EQ(s.geocoderUrl, QString::fromUtf8(maps::kDefaultGeocoder));
    EXPECT_FALSE(s.offline);
}

TEST(MapSettings, TakesConfiguredSourcesAndRefusesUnusableOnes)
{
    SettingsStore store(testing_support::installFreshConfig());
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_teselas_satellite"), QStringLiteral("https://{s}.sat.example/{z}/{y}/{x}.jpg")));
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_atribucion_satellite"), QStringLiteral("Sat <b>Co</b>")));
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_teselas_terrain"), QStringLiteral("javascript:alert(1)/{z}/{x}/{y}")));
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_teselas_roadmap"), QStringLiteral("not a url")));
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_geocodificador"), QStringLiteral("http://127.0.0.1:9/search")));
    ASSERT_TRUE(store.setText(QStringLiteral("mapa_sin_red"), QStringLiteral("1")));
    const maps::MapSettings s = maps::MapSettings::read(store);
    EXPECT_EQ(s.tiles[1].url, QStringLiteral("https://{s}.sat.example/{z}/{y}/{x}.jpg"));
    EXPECT_EQ(s.tiles[1].attribution, QStringLiteral("Sat <b>Co</b>"));
    EXPECT_FALSE(s.tiles[3].configured());
    EXPECT_EQ(s.tiles[0].url, QString::fromUtf8(maps::kDefaultRoadTiles));
    EXPECT_EQ(s.geocoderUrl, QStringLiteral("http://127.0.0.1:9/search"));
    EXPECT_TRUE(s.offline);
    EXPECT_EQ(maps::MapSettings::tileHost(s.tiles[1].url), QStringLiteral("{s}.sat.example"));
    EXPECT_EQ(maps::MapSettings::tileHost(QStringLiteral("http://127.0.0.1:8080/{z}/{x}/{y}.png")), QStringLiteral("127.0.0.1"));
}

} // namespace
