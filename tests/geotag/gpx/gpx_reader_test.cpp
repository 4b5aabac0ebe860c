// Reading GPX files: versions, tracks and segments in file order, a point's
// own time only, empty tracks, root attributes, BOM and CRLF, and files that
// must be refused at once (not XML, entity declarations).
#include "geotag/gpx/GpxReader.h"
#include "tests/geotag/geotag_support.h"
#include "tests/support/odd_files.h"

#include "tests/support/qt_printers.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace geotag_testing;

namespace {

QStringList timesOf(const gpx::GpxData& data)
{
    QStringList out;
    for (const gpx::TrackPoint& p : data.points)
        out << p.time;
    return out;
}

struct Variant {
    const char* name;
    QByteArray document;
    int tracks;
    QStringList latitudes; // of the combined list, in order
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class GpxVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(GpxVariants, TracksAndPointsInFileOrder)
{
    const Variant v = GetParam();
    const gpx::GpxData data = gpx::readGpxBytes(v.document);
    ASSERT_TRUE(data.ok) << data.error.toStdString();
    EXPECT_TRUE(data.hasGpxRoot);
    EXPECT_EQ(data.tracks.size(), v.tracks);
    QStringList latitudes;
    for (const gpx::TrackPoint& p : data.points)
        latitudes << p.lat;
    EXPECT_EQ(latitudes, v.latitudes);
    int counted = 0;
    for (const gpx::Track& t : data.tracks) {
        EXPECT_EQ(t.firstPoint, counted);
        counted += t.pointCount;
    }
    EXPECT_EQ(counted, data.points.size());
}

const QByteArray kTwoTracksTwoSegments = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="9" lon="9"><time>2018-03-14T00:00:00Z</time></wpt>
 <trk><name>Mañana</name><desc>ida</desc>
  <trkseg><trkpt lat="1" lon="1"><time>2018-03-14T10:00:00Z</time></trkpt><trkpt lat="2" lon="2"/></trkseg>
  <trkseg><trkpt lat="3" lon="3"/></trkseg>
 </trk>
 <rte><rtept lat="8" lon="8"/></rte>
 <trk><name>Tarde</name>
  <trkseg><trkpt lat="4" lon="4"/></trkseg>
  <trkseg><trkpt lat="5" lon="5"/></trkseg>
 </trk>
</gpx>)";

INSTANTIATE_TEST_SUITE_P(
    Files, GpxVariants,
    ::testing::Values(
        Variant{"gpx11", gpx11({{{"40.1", "-3.2", "650.5", "2018-03-14T09:05:07Z"}}}), 1, {"40.1"}},
        Variant{"gpx10", gpx10({{{"40.1", "-3.2", "", "2018-03-14T09:05:07Z"}}, {{"41", "-4", "", ""}}}), 2,
                {"40.1", "41"}},
        Variant{"twoTracksTwoSegments", kTwoTracksTwoSegments, 2, {"1", "2", "3", "4", "5"}},
        Variant{"emptyTrack", gpx11({{}}), 1, {}},
        Variant{"noNamespace", R"(<gpx><trk><trkseg><trkpt lat="7" lon="8"/></trkseg></trk></gpx>)", 1, {"7"}},
        Variant{"prefixed",
                R"(<g:gpx xmlns:g="http://www.topografix.com/GPX/1/0"><g:trk><g:trkseg><g:trkpt lat="6" lon="8"/>)"
                R"(</g:trkseg></g:trk></g:gpx>)",
                1, {"6"}},
        Variant{"foreignElementsOfTheSameName",
                R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" xmlns:o="http://example.org/other">)"
                R"(<o:trk><trkseg><trkpt lat="1" lon="1"/></trkseg></o:trk>)"
                R"(<trk><o:trkseg><trkpt lat="2" lon="2"/></o:trkseg><trkseg><o:trkpt lat="3" lon="3"/>)"
                R"(<trkpt lat="4" lon="4"/></trkseg></trk></gpx>)",
                1, {"4"}}));

TEST(GpxReader, TracksKeepNameAndDescription)
{
    const gpx::GpxData data = gpx::readGpxBytes(kTwoTracksTwoSegments);
    ASSERT_EQ(data.tracks.size(), 2);
    EXPECT_EQ(data.tracks[0].name, QStringLiteral("Mañana"));
    EXPECT_EQ(data.tracks[0].desc, QStringLiteral("ida"));
    EXPECT_EQ(data.tracks[1].pointCount, 2);
}

TEST(GpxReader, APointKeepsItsOwnTimeNotAnExtensions)
{
    const QByteArray document = R"(<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"
     xmlns:x="http://example.org/ext"><trk><trkseg>
      <trkpt lat="1" lon="2"><extensions><x:time>2001-01-01T00:00:00Z</x:time><time>2002-02-02T00:00:00Z</time></extensions>
        <ele>5</ele><time>2018-03-14T10:22:33.5Z</time></trkpt>
      <trkpt lat="3" lon="4"><extensions><x:data><time>2003-03-03T00:00:00Z</time></x:data></extensions></trkpt>
     </trkseg></trk></gpx>)";
    const gpx::GpxData data = gpx::readGpxBytes(document);
    ASSERT_TRUE(data.ok);
    EXPECT_EQ(timesOf(data), (QStringList{QStringLiteral("2018-03-14T10:22:33.5Z"), QString()}));
    ASSERT_TRUE(data.points[0].seconds);
    EXPECT_EQ(data.points[0].ele, QStringLiteral("5"));
    EXPECT_FALSE(data.points[1].seconds);
}

TEST(GpxReader, ANameKeepsTheTextOfItsChildrenAnElevationOnlyItsOwn)
{
    const gpx::GpxData data = gpx::readGpxBytes(
        R"(<gpx><trk><name> Ma<b>ñ</b>ana </name><desc><![CDATA[a < b]]> &amp; c</desc><trkseg>)"
        R"(<trkpt lat="1" lon="2"><ele>6<x>7</x>5</ele><time>2018-03-14T10:22:33Z<!-- UTC --></time></trkpt>)"
        R"(</trkseg></trk></gpx>)");
    ASSERT_TRUE(data.ok) << data.error.toStdString();
    ASSERT_EQ(data.tracks.size(), 1);
    EXPECT_EQ(data.tracks[0].name, QStringLiteral("Mañana"));
    EXPECT_EQ(data.tracks[0].desc, QStringLiteral("a < b & c"));
    ASSERT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.points[0].ele, QStringLiteral("65"));
    EXPECT_EQ(data.points[0].time, QStringLiteral("2018-03-14T10:22:33Z"));
}

// The same track written in the encodings GPX writers use.
struct Encoded {
    const char* name;
    QByteArray document;
};

void PrintTo(const Encoded& e, std::ostream* os) { *os << e.name; }

QByteArray trackIn(const char* encoding)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding
        + "\"?><gpx><trk><name>Mañana €</name><trkseg><trkpt lat=\"40.5\" lon=\"-3.5\"/></trkseg></trk></gpx>";
}

QByteArray encoded(const char* encoding, const QByteArray& utf8)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(QString::fromUtf8(utf8));
}

class GpxEncodings : public ::testing::TestWithParam<Encoded> {};

TEST_P(GpxEncodings, ReadAsWritten)
{
    const gpx::GpxData data = gpx::readGpxBytes(GetParam().document);
    ASSERT_TRUE(data.ok) << data.error.toStdString();
    ASSERT_EQ(data.tracks.size(), 1);
    EXPECT_EQ(data.tracks[0].name, QStringLiteral("Mañana €"));
    ASSERT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.points[0].lat, QStringLiteral("40.5"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GpxEncodings,
    ::testing::Values(Encoded{"utf8", trackIn("UTF-8")},
                      Encoded{"utf16WithBom", "\xFF\xFE" + encoded("UTF-16LE", trackIn("UTF-16"))},
                      Encoded{"windows1252", encoded("windows-1252", trackIn("windows-1252"))},
                      Encoded{"iso885915", encoded("ISO-8859-15", trackIn("ISO-8859-15"))}));

TEST(GpxReader, ByteOrderMarkAndWindowsLineEnds)
{
    QByteArray document = gpx11({{{"40.5", "-3.5", "10", "2018-03-14T10:22:33Z"}}});
    document.replace("\n", "\r\n");
    document.prepend("\xEF\xBB\xBF");
    const gpx::GpxData data = gpx::readGpxBytes(document);
    ASSERT_TRUE(data.ok) << data.error.toStdString();
    ASSERT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.points[0].time, QStringLiteral("2018-03-14T10:22:33Z"));
    EXPECT_TRUE(data.points[0].seconds);
}

TEST(GpxReader, RootAttributesThatArePresent)
{
    const gpx::GpxData full = gpx::readGpxBytes(
        R"(<gpx version="1.1" creator="Logger 2" xmlns="http://www.topografix.com/GPX/1/1"
            xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
            xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd"/>)");
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.root.version, QStringLiteral("1.1"));
    EXPECT_EQ(full.root.creator, QStringLiteral("Logger 2"));
    EXPECT_EQ(full.root.xmlns, QStringLiteral("http://www.topografix.com/GPX/1/1"));
    EXPECT_EQ(full.root.xmlnsXsi, QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    EXPECT_TRUE(full.root.schemaLocation && full.root.schemaLocation->endsWith(QLatin1String("gpx.xsd")));

    const gpx::GpxData some = gpx::readGpxBytes(R"(<gpx version="1.0" creator="me"/>)");
    EXPECT_EQ(some.root.version, QStringLiteral("1.0"));
    EXPECT_EQ(some.root.creator, QStringLiteral("me"));
    EXPECT_FALSE(some.root.xmlns);
    EXPECT_FALSE(some.root.xmlnsXsi);
    EXPECT_FALSE(some.root.schemaLocation);
}

TEST(GpxReader, ValuesWithQuotesAreKeptAsTheyAre)
{
    const gpx::GpxData data =
        gpx::readGpxBytes(R"(<gpx><trk><name>O'Brien "loop"</name><trkseg><trkpt lat="1" lon="2"><ele>3'</ele></trkpt></trkseg></trk></gpx>)");
    ASSERT_TRUE(data.ok);
    EXPECT_EQ(data.tracks[0].name, QStringLiteral("O'Brien \"loop\""));
    ASSERT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.points[0].ele, QStringLiteral("3'"));
}

// A point between two good ones; kept or left out for its coordinates.
struct Coordinates {
    const char* lat;
    const char* lon;
    bool kept;
};

void PrintTo(const Coordinates& c, std::ostream* os) { *os << '"' << c.lat << "\" \"" << c.lon << '"'; }

class PointCoordinates : public ::testing::TestWithParam<Coordinates> {};

TEST_P(PointCoordinates, OnlyDecimalNumbersOnEarthAreKept)
{
    const Coordinates c = GetParam();
    const gpx::GpxData data = gpx::readGpxBytes(gpx11({{{"40.1", "-3.1", "", "2018-03-14T10:00:00Z"},
                                                        {c.lat, c.lon, "", "2018-03-14T10:00:01Z"},
                                                        {"40.3", "-3.3", "", "2018-03-14T10:00:02Z"}}}));
    ASSERT_TRUE(data.ok) << data.error.toStdString();
    ASSERT_EQ(data.tracks.size(), 1);
    if (c.kept) {
        EXPECT_EQ(data.points.size(), 3);
        EXPECT_EQ(data.refusedPoints, 0);
        EXPECT_EQ(data.points[1].lat, QString::fromUtf8(c.lat).trimmed());
    } else {
        ASSERT_EQ(data.points.size(), 2);
        EXPECT_EQ(data.points[1].lat, QStringLiteral("40.3"));
        EXPECT_EQ(data.tracks[0].pointCount, 2);
        EXPECT_EQ(data.refusedPoints, 1);
        EXPECT_EQ(data.firstRefused, QString::fromUtf8(c.lat) + QLatin1Char(' ') + QString::fromUtf8(c.lon));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointCoordinates,
    ::testing::Values(Coordinates{"40.5", "-3.5", true}, Coordinates{"90", "-180", true},
                      Coordinates{"-90.0", "180.000", true}, Coordinates{"+40.", ".5", true},
                      Coordinates{"NaN", "-3.5", false}, Coordinates{"40.5", "nan", false},
                      Coordinates{"inf", "-3.5", false}, Coordinates{"40.5", "-Infinity", false},
                      Coordinates{"40,5", "-3,5", false}, Coordinates{"0x28", "-3.5", false},
                      Coordinates{"40.5", "0x1p2", false}, Coordinates{"4.05e1", "-3.5", false},
                      Coordinates{"90.0001", "-3.5", false}, Coordinates{"40.5", "-180.5", false},
                      Coordinates{"", "-3.5", false}, Coordinates{"1'", "2", false},
                      // xsd:decimal: a sign, "40." and ".5" are numbers; blanks
                      // around the attribute's value are not part of it.
                      Coordinates{"+40.5", "-3.", true}, Coordinates{" 40.5 ", "-3.5", true},
                      Coordinates{"0040.50", "-003.5", true}, Coordinates{"-0", "+0.0", true},
                      Coordinates{"40.123456789012345678901234567890", "-3.5", true},
                      Coordinates{"1e2", "-3.5", false}, Coordinates{"40.5", "-3.5E0", false},
                      Coordinates{".", "-3.5", false}, Coordinates{"+", "-3.5", false},
                      Coordinates{"40.5", "-", false}, Coordinates{"+-40.5", "-3.5", false},
                      Coordinates{"--40.5", "-3.5", false}, Coordinates{"40.5.1", "-3.5", false},
                      Coordinates{"40 .5", "-3.5", false}, Coordinates{"40.5", "Ù£", false},
                      Coordinates{"ï¼ï¼", "-3.5", false},
                      Coordinates{"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                  "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                  "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                  "000000000000000000000000000000000000000000000000000000000000000000000000000000000",
                                  "-3.5", false}));

TEST(GpxReader, EveryLeftOutPointIsCountedAndTheFirstNamed)
{
    const gpx::GpxData data = gpx::readGpxBytes(gpx11({{{"NaN", "1", "", ""}, {"1", "2", "", ""}},
                                                       {{"95", "0", "", ""}, {"0", "inf", "", ""}}}));
    ASSERT_TRUE(data.ok);
    EXPECT_EQ(data.points.size(), 1);
    EXPECT_EQ(data.refusedPoints, 3);
    EXPECT_EQ(data.firstRefused, QStringLiteral("NaN 1"));
    ASSERT_EQ(data.tracks.size(), 2);
    EXPECT_EQ(data.tracks[1].pointCount, 0);
}

TEST(GpxReader, AnotherXmlDocumentHasNoTracks)
{
    const gpx::GpxData data = gpx::readGpxBytes("<kml><trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk></kml>");
    ASSERT_TRUE(data.ok);
    EXPECT_FALSE(data.hasGpxRoot);
    EXPECT_TRUE(data.points.isEmpty());
}

struct Hostile {
    const char* name;
    QByteArray document;
    const char* says = ""; // part of the reason given
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

QByteArray billionLaughs()
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i < 10; ++i)
        doc += "<!ENTITY l" + QByteArray::number(i) + " \"" + QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10)
            + "\">\n";
    return doc + "]>\n<gpx><trk><name>&l9;</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk></gpx>";
}

class GpxRefused : public ::testing::TestWithParam<Hostile> {};

TEST_P(GpxRefused, FailsAtOnceWithNoPoints)
{
    const gpx::GpxData data = gpx::readGpxBytes(GetParam().document);
    EXPECT_FALSE(data.ok);
    EXPECT_FALSE(data.error.isEmpty());
    EXPECT_TRUE(data.error.contains(QLatin1String(GetParam().says))) << data.error.toStdString();
    EXPECT_TRUE(data.points.isEmpty());
    EXPECT_TRUE(data.tracks.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, GpxRefused,
    ::testing::Values(Hostile{"notXml", "GPS log 2018-03-14 10:22:33 40.1 -3.2"},
                      Hostile{"binary", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
                      Hostile{"truncated", gpx11({{{"1", "2", "", ""}}}).left(60), "line 2"},
                      Hostile{"billionLaughs", billionLaughs(), "document type"},
                      Hostile{"externalEntity",
                              "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                              "<gpx><trk><name>&x;</name></trk></gpx>",
                              "document type"},
                      Hostile{"empty", ""},
                      Hostile{"unknownEncoding", trackIn("x-no-such-encoding")},
                      Hostile{"notInItsEncoding", QByteArray(trackIn("Shift_JIS")).replace("ana", "\xFF\xFF"), "line 1"},
                      Hostile{"undeclaredEntity", "<gpx><trk><name>&x;</name></trk></gpx>"},
                      Hostile{"twoRoots", "<gpx/><gpx/>"}));

TEST(GpxReader, MissingFileSaysWhy)
{
    const gpx::GpxData data = gpx::readGpxFile(QStringLiteral("/nonexistent/track.gpx"));
    EXPECT_FALSE(data.ok);
    EXPECT_FALSE(data.error.isEmpty());
}

// A track the user picks or drops may be a link to a pipe no program writes
// (opening it would wait for ever) or a sparse file of 30 GB (read whole, it
// would exhaust memory): each is refused at once with a reason.
TEST(GpxReader, ATrackThatIsNoPlainFileOrIsHugeIsRefused)
{
    using testing_support::OddFile;
    for (const OddFile kind : {OddFile::LinkToPipe, OddFile::HugeSparse}) {
        SCOPED_TRACE(testing_support::oddFileName(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("track.gpx"));
        ASSERT_TRUE(testing_support::makeOddFile(path, kind));
        gpx::GpxData data;
        ASSERT_TRUE(testing_support::returnsWithoutBlocking([&] { data = gpx::readGpxFile(path); }, dir.path()));
        EXPECT_FALSE(data.ok);
        EXPECT_FALSE(data.error.isEmpty());
        EXPECT_TRUE(data.points.isEmpty());
    }
}

struct Metres {
    const char* text;
    std::optional<int> expected;
};

class ElevationMetres : public ::testing::TestWithParam<Metres> {};

TEST_P(ElevationMetres, CutAtTheLastPoint)
{
    EXPECT_EQ(gpx::wholeMetres(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ElevationMetres,
                         ::testing::Values(Metres{"652.42", 652}, Metres{"652.4", 652}, Metres{"-3.5", -3},
                                           Metres{"652", 652}, Metres{".5", 0}, Metres{"", std::nullopt},
                                           Metres{"abc", std::nullopt}));

} // namespace
