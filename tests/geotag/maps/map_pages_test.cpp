// The map pages as written, and what may go into them: coordinates only as
// plain numbers in range, every other text as a closed string literal.
#include "geotag/maps/MapPages.h"
#include "geotag/maps/MapText.h"

#include <gtest/gtest.h>

using namespace maps;

namespace {

struct CoordinateCase {
    const char* text;
    bool latitude;
    const char* expected; // nullptr: refused
};

class CoordinateLiteral : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateLiteral, AcceptsPlainNumbersInRangeOnly)
{
    const CoordinateCase& c = GetParam();
    const auto literal = coordinateLiteral(QString::fromUtf8(c.text), c.latitude);
    if (c.expected)
        EXPECT_EQ(literal, std::optional<QString>(QString::fromUtf8(c.expected)));
    else
        EXPECT_EQ(literal, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CoordinateLiteral,
    ::testing::Values(CoordinateCase{"40.4168", true, "40.4168"}, CoordinateCase{"-3.7038", false, "-3.7038"},
                      CoordinateCase{" 0 ", true, "0"}, CoordinateCase{"1e-05", true, "1e-05"},
                      CoordinateCase{"90", true, "90"}, CoordinateCase{"90.0001", true, nullptr},
                      CoordinateCase{"180", false, "180"}, CoordinateCase{"-180.5", false, nullptr},
                      CoordinateCase{"40,4168", true, nullptr}, CoordinateCase{"", true, nullptr},
                      CoordinateCase{"nan", true, nullptr}, CoordinateCase{"1\";alert(1);\"", true, nullptr},
                      CoordinateCase{"1);alert(1", false, nullptr}, CoordinateCase{"0x10", false, nullptr}));

TEST(JsString, ReadsBackAsTheTextAndCannotEndItsScript)
{
    EXPECT_EQ(jsString(QStringLiteral("say \"cheese\".jpg")), QStringLiteral("\"say \\\"cheese\\\".jpg\""));
    EXPECT_EQ(jsString(QStringLiteral("a</script><b>&c")),
              QStringLiteral("\"a\\u003c/script\\u003e\\u003cb\\u003e\\u0026c\""));
    EXPECT_EQ(jsString(QStringLiteral("back\\slash\nline")), QStringLiteral("\"back\\\\slash\\nline\""));
    EXPECT_EQ(jsString(QString(QChar(0x2028)) + QChar(0x2029)), QStringLiteral("\"\\u2028\\u2029\""));
    EXPECT_EQ(jsString(QStringLiteral("Cañón")), QStringLiteral("\"Cañón\""));
}

TEST(SingleMarkerPage, CarriesZoomTypeAndPositionOfTheWindow)
{
    const QString page = singleMarkerPage(QStringLiteral("40.4168"), QStringLiteral("-3.7038"), 18, QStringLiteral("HYBRID"));
    EXPECT_TRUE(page.contains(QStringLiteral("zoom: 18,")));
    EXPECT_TRUE(page.contains(QStringLiteral("mapTypeId: google.maps.MapTypeId.HYBRID,")));
    EXPECT_TRUE(page.contains(QStringLiteral("maxZoom: 19")));
    EXPECT_TRUE(page.contains(QStringLiteral("var latitud = \"40.4168\";")));
    EXPECT_TRUE(page.contains(QStringLiteral("var longitud = \"-3.7038\";")));
    EXPECT_TRUE(page.contains(QStringLiteral("addMarker(latitud, longitud);")));
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"") + mapScriptUrl() + QStringLiteral("\"")));
    EXPECT_TRUE(mapScriptUrl().endsWith(QStringLiteral("/maps/api/js?sensor=true")));
    EXPECT_TRUE(page.contains(QStringLiteral("<input type=\"hidden\" id=\"LatValue\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<body onload=\"initialize()\">")));
}

TEST(SingleMarkerPage, WritesAnythingButAPlainNumberAsNoPosition)
{
    const QString page = singleMarkerPage(QStringLiteral("41\";alert(1);//"), QStringLiteral("2</script>"), 40,
                                          QStringLiteral("SATELLITE\";x"));
    EXPECT_TRUE(page.contains(QStringLiteral("var latitud = \"\";")));
    EXPECT_TRUE(page.contains(QStringLiteral("var longitud = \"\";")));
    EXPECT_TRUE(page.contains(QStringLiteral("zoom: 19,")));
    EXPECT_TRUE(page.contains(QStringLiteral("MapTypeId.HYBRID,")));
    EXPECT_FALSE(page.contains(QStringLiteral("alert(1)")));
    EXPECT_EQ(page.count(QStringLiteral("</script>")), 2);
}

TEST(SingleMarkerPage, TheUnusedMultiVariantPilesMarkersUp)
{
    const QString page = singleMarkerPage(QStringLiteral("1"), QStringLiteral("2"), 7, QStringLiteral("HYBRID"),
                                          SinglePageKind::MultiUnused);
    EXPECT_FALSE(page.contains(QStringLiteral("addMarker(latitud, longitud);")));
    EXPECT_FALSE(page.contains(QStringLiteral("ClearMarkers();\nvar marker")));
    EXPECT_FALSE(page.contains(QStringLiteral("GeocoderStatus.OK")));
}

TEST(MultiMarkerPage, EachMarkerKnowsItsIndexAndItsPhotosName)
{
    const QString entry = multiMarkerEntry(1, 40.5, -3.25, QStringLiteral("a\"b</script>.jpg"));
    EXPECT_TRUE(entry.contains(QStringLiteral("new google.maps.LatLng(40.5,-3.25);")));
    EXPECT_TRUE(entry.contains(QStringLiteral("var marker1 = new google.maps.Marker({")));
    EXPECT_TRUE(entry.contains(QStringLiteral("title:\"a\\\"b\\u003c/script\\u003e.jpg\"});")));
    EXPECT_TRUE(entry.contains(QStringLiteral("google.maps.event.addListener(marker1, 'click', function() { "
                                              "document.getElementById(\"idx_imagen\").value = \"1\" });")));
    const QString start = multiMarkerPageStart(40.5, -3.25);
    EXPECT_TRUE(start.contains(QStringLiteral("var myLatlngInicial = new google.maps.LatLng(40.5,-3.25);")));
    EXPECT_TRUE(start.contains(QStringLiteral("zoom: 9,")));
    EXPECT_TRUE(start.contains(QStringLiteral("mapTypeId: google.maps.MapTypeId.HYBRID")));
    EXPECT_TRUE(multiMarkerPageEnd().contains(QStringLiteral("<input type=\"hidden\" id=\"idx_imagen\">")));
}

TEST(PageCalls, CoordinatesMustBeNumbersAndAddressesStayOneLiteral)
{
    EXPECT_EQ(gotoLatLngCall(QStringLiteral("40.4168"), QStringLiteral("-3.7038")),
              std::optional<QString>(QStringLiteral("GotoLatLng(40.4168,-3.7038)")));
    EXPECT_EQ(addMarkerCall(QStringLiteral("1.5"), QStringLiteral("2.5")),
              std::optional<QString>(QStringLiteral("addMarker(1.5,2.5)")));
    EXPECT_EQ(gotoLatLngCall(QStringLiteral("1);alert(1"), QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(addMarkerCall(QStringLiteral("40,4"), QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(clearMarkersCall(), QStringLiteral("ClearMarkers()"));
    EXPECT_EQ(buscaDireccionCall(QStringLiteral("Calle \"Mayor\" 1\"); alert(\"x")),
              QStringLiteral("Busca_Direccion(\"Calle \\\"Mayor\\\" 1\\\"); alert(\\\"x\")"));
}

} // namespace
