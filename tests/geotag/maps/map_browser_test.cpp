// Real map pages in the embedded browser (offscreen, offline): the page
// functions, the geocoder, hostile names, clicks that belong to an older
// page, and requests that may not leave the machine.
#include "geotag/common/CGPX.h"
#include "geotag/maps/MapPages.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "services/SettingsStore.h"
#include "tests/geotag/map_fixture.h"
#include "tests/support/installed_config.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace geotag_testing;
using testing_support::ScriptedDialogs;

namespace {

class MapBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedDialogs::instance().clear();
        maps::MapEngine& engine = maps::MapEngine::instance();
        engine.configure(maps::MapSettings::defaults()); // offline in tests
        ASSERT_TRUE(engine.offline());
        engine.clearRecords();
        engine.geocoder().clearQueries();
        engine.geocoder().clearStub();
        view.resize(800, 600);
        view.show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(ScriptedDialogs::instance().scriptEmpty());
        EXPECT_TRUE(maps::MapEngine::instance().externalRequests().isEmpty());
    }

    bool showPage(const QStringList& parts, const QString& name = QStringLiteral("QXMAP-7"))
    {
        return CGPX::EscribePaginaMapa(memo, parts, name, view) && waitLoaded(view);
    }
    bool showSingle(const QString& lat, const QString& lon)
    {
        return showPage({maps::singleMarkerPage(lat, lon, 12, QStringLiteral("ROADMAP"))});
    }
    QVariant js(const QString& script) { return evalJs(view, script).value_or(QVariant()); }
    QVariantList markerPositions()
    {
        return js(QStringLiteral("markers.filter(function(m){ return m.getMap(); })"
                                 ".map(function(m){ return [m.getPosition().lat(), m.getPosition().lng()]; })"))
            .toList();
    }

    QPlainTextEdit memo;
    maps::MapView view;
};

TEST_F(MapBrowser, WritingTwiceLeavesOneCopyInTheMemoAndTheFile)
{
    ASSERT_TRUE(showSingle(QStringLiteral("0"), QStringLiteral("0")));
    ASSERT_TRUE(showSingle(QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_EQ(memo.toPlainText().count(QStringLiteral("<html>")), 1);
    QFile file(ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), QStringLiteral("QXMAP-7")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("<html>")), 1);
    EXPECT_TRUE(QFile::exists(ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), QStringLiteral("photo.png"))));
    // Centred on 0, 0 with the marker there.
    EXPECT_EQ(markerPositions(), (QVariantList{QVariantList{0, 0}}));
    EXPECT_TRUE(waitPainted(view));
    EXPECT_EQ(pageTrouble(), QStringList());
}

TEST_F(MapBrowser, ClearMarkersThenAddMarkerLeavesOneMarkerThere)
{
    ASSERT_TRUE(showSingle(QStringLiteral("40.4168"), QStringLiteral("-3.7038")));
    view.runCall(maps::clearMarkersCall());
    view.runCall(*maps::addMarkerCall(QStringLiteral("1.5"), QStringLiteral("2.5")));
    EXPECT_EQ(markerPositions(), (QVariantList{QVariantList{1.5, 2.5}}));
    EXPECT_EQ(markerCount(view), 1);
    // GotoLatLng alone moves the view and leaves the marker where it was.
    view.runCall(*maps::gotoLatLngCall(QStringLiteral("10"), QStringLiteral("20")));
    const QVariantList centre = js(QStringLiteral("[map.getCenter().lat(), map.getCenter().lng(), map.getZoom()]")).toList();
    ASSERT_EQ(centre.size(), 3);
    EXPECT_NEAR(centre[0].toDouble(), 10, 1e-4);
    EXPECT_NEAR(centre[1].toDouble(), 20, 1e-4);
    EXPECT_EQ(centre[2].toInt(), 12);
    EXPECT_EQ(markerPositions(), (QVariantList{QVariantList{1.5, 2.5}}));
    EXPECT_EQ(pageTrouble(), QStringList());
}

TEST_F(MapBrowser, CallsMadeWhileThePageLoadsRunOnItAndWithoutAPageNothingHappens)
{
    maps::MapView fresh;
    fresh.runCall(maps::clearMarkersCall()); // no page yet: nothing, no browser made
    EXPECT_EQ(fresh.browser(), nullptr);
    ASSERT_TRUE(CGPX::EscribePaginaMapa(memo, {maps::singleMarkerPage(QStringLiteral("5"), QStringLiteral("5"), 9,
                                                                      QStringLiteral("HYBRID"))},
                                        QStringLiteral("QXMAP-7"), view));
    view.runCall(*maps::addMarkerCall(QStringLiteral("-7.25"), QStringLiteral("8.5")));
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_TRUE(testing_support::waitUntil([&] { return markerPositions() == QVariantList{QVariantList{-7.25, 8.5}}; }));
}

TEST_F(MapBrowser, AnAddressReachesTheGeocoderUnchangedAndMovesMapAndMarker)
{
    const QString address = QStringLiteral("Calle \"Mayor\" 1'); alert('x') </script> & Cañón");
    maps::MapEngine::instance().geocoder().setStubPlace(address, 36.5, -6.25);
    ASSERT_TRUE(showSingle(QStringLiteral("40"), QStringLiteral("-3")));
    view.runCall(maps::buscaDireccionCall(address));
    ASSERT_TRUE(testing_support::waitUntil([&] { return markerPositions() == QVariantList{QVariantList{36.5, -6.25}}; }));
    EXPECT_EQ(maps::MapEngine::instance().geocoder().queries(), QStringList{address});
    const QVariantList centre = js(QStringLiteral("[map.getCenter().lat(), map.getCenter().lng()]")).toList();
    EXPECT_NEAR(centre.value(0).toDouble(), 36.5, 1e-4);
    EXPECT_NEAR(centre.value(1).toDouble(), -6.25, 1e-4);
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
    EXPECT_EQ(pageTrouble(), QStringList());
}

// Said in words in the user's language, not as the geocoder's code.
TEST_F(MapBrowser, AnUnknownAddressSaysNothingWasFoundAndMovesNothing)
{
    ASSERT_FALSE(testing_support::installFreshConfig().isEmpty()); // the texts of the languages
    ASSERT_TRUE(showSingle(QStringLiteral("40"), QStringLiteral("-3")));
    for (const int language : {0, 1}) { // Spanish, English
        ScriptedDialogs::instance().clear();
        ASSERT_TRUE(SettingsStore().setActiveLanguage(language));
        view.runCall(maps::buscaDireccionCall(QStringLiteral("Nowhere at all")));
        ASSERT_TRUE(testing_support::waitUntil([] { return !ScriptedDialogs::instance().shown().empty(); }));
        const QString said = ScriptedDialogs::instance().texts().value(0);
        EXPECT_EQ(said, SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("GeocoderSinResultados")));
        EXPECT_FALSE(said.contains(QStringLiteral("ZERO_RESULTS")));
        EXPECT_FALSE(said.isEmpty());
    }
    EXPECT_EQ(markerPositions(), (QVariantList{QVariantList{40, -3}}));
}

TEST_F(MapBrowser, HostileNamesShowAsNamesAndRunNothing)
{
    const QStringList names = {QStringLiteral("say \"cheese\".jpg"),
                               QStringLiteral("a</script><script>window.pwned=1</script>.jpg"),
                               QStringLiteral("x\\'); window.pwned=2; ('.jpg"),
                               QStringLiteral("line") + QChar(0x2028) + QStringLiteral("sep") + QChar(0x2029) + QStringLiteral(".jpg"),
                               QStringLiteral("Año & <b>niño</b>.jpg")};
    QString markers;
    for (int i = 0; i < names.size(); ++i)
        markers += maps::multiMarkerEntry(i, 40 + i, -3 - i, names[i]);
    ASSERT_TRUE(showPage({maps::multiMarkerPageStart(40, -3), markers, maps::multiMarkerPageEnd()}));
    EXPECT_EQ(js(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    QVariantList titles;
    for (const QString& n : names)
        titles << n;
    EXPECT_EQ(js(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.leaflet-marker-icon'),"
                                " function(e){ return e.title; })"))
                  .toList(),
              titles);
    // Exactly the page's two script elements: the map script and its own; the inline one parses.
    EXPECT_EQ(js(QStringLiteral("document.scripts.length")).toInt(), 2);
    EXPECT_EQ(js(QStringLiteral("document.scripts[0].src")).toString(), maps::mapScriptUrl());
    EXPECT_TRUE(js(QStringLiteral("(function(){ try { new Function(document.scripts[1].text); return true; }"
                                  " catch (e) { return String(e); } })()"))
                    .toBool());
    EXPECT_EQ(pageTrouble(), QStringList());
}

TEST_F(MapBrowser, AClickFromAnEarlierPageIsNotTakenForTheNewOnes)
{
    ASSERT_TRUE(showSingle(QStringLiteral("1"), QStringLiteral("1")));
    const int earlier = view.serial();
    ASSERT_TRUE(showSingle(QStringLiteral("2"), QStringLiteral("2")));
    QStringList seen;
    QObject::connect(&view, &maps::MapView::inputsChanged,
                     [&](const QString& lat, const QString& lng, const QString&) { seen << lat + QLatin1Char(' ') + lng; });
    const QString push = QStringLiteral("new QWebChannel(qt.webChannelTransport, function(c) {"
                                        " c.objects.orvinta.inputs('%1', '%2', '%3', ''); })");
    js(push.arg(earlier).arg(QStringLiteral("9.5"), QStringLiteral("9.5")));
    js(push.arg(view.serial()).arg(QStringLiteral("3.5"), QStringLiteral("4.5")));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !seen.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QStringList{QStringLiteral("3.5 4.5")});
}

TEST_F(MapBrowser, NothingLeavesTheMachineOffline)
{
    ASSERT_TRUE(showSingle(QStringLiteral("40"), QStringLiteral("-3")));
    js(QStringLiteral("var i = new Image(); i.src = 'https://tile.openstreetmap.org/1/0/0.png';"
                      " document.body.appendChild(i); fetch('http://192.0.2.1/x').catch(function(){});"));
    ASSERT_TRUE(testing_support::waitUntil([] { return maps::MapEngine::instance().blockedRequests().size() >= 2; }));
    EXPECT_TRUE(maps::MapEngine::instance().externalRequests().isEmpty());
    EXPECT_TRUE(maps::MapEngine::instance().blockedRequests().contains(QStringLiteral("https://tile.openstreetmap.org/1/0/0.png")));
    // The tiles themselves came from the program.
    EXPECT_TRUE(js(QStringLiteral("Array.prototype.every.call(document.querySelectorAll('.leaflet-tile'),"
                                  " function(t){ return t.src.indexOf('qxmap://app/tiles/') === 0; })"))
                    .toBool());
}

TEST(MapEngineNames, ServesOnlyTheMapFilesOfTheTemporaryFolder)
{
    EXPECT_TRUE(maps::MapEngine::servedPageName(QStringLiteral("QXMAP-123456789")));
    EXPECT_TRUE(maps::MapEngine::servedPageName(QStringLiteral("map.html")));
    EXPECT_TRUE(maps::MapEngine::servedPageName(QStringLiteral("photo.png")));
    EXPECT_FALSE(maps::MapEngine::servedPageName(QStringLiteral("../QXMAP-1")));
    EXPECT_FALSE(maps::MapEngine::servedPageName(QStringLiteral("QXFileList-12")));
    EXPECT_FALSE(maps::MapEngine::servedPageName(QStringLiteral("QX_GPX_Index")));
    EXPECT_TRUE(maps::isLoopbackHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(maps::isLoopbackHost(QStringLiteral("[::1]")));
    EXPECT_TRUE(maps::isLoopbackHost(QStringLiteral("localhost")));
    EXPECT_FALSE(maps::isLoopbackHost(QStringLiteral("192.168.1.1")));
    EXPECT_FALSE(maps::isLoopbackHost(QStringLiteral("tile.openstreetmap.org")));
}

} // namespace
