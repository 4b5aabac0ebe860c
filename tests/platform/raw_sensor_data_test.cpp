// Whether a camera RAW's sensor data is all there is judged by where its own
// TIFF directories say it ends, not by a read reaching the end of the file:
// some LibRaw decoders read a little past data that ends a whole file.
#include "platform/raw_decode.h"
#include "platform/raw_sensor_data.h"
#include "platform/raw_stream.h"
#include "tests/support/file_checks.h"
#include "tests/support/raw_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// ---- Hand-made TIFF directories ----

constexpr quint16 kShort = 3;
constexpr quint16 kLong = 4;

struct Entry {
    quint16 tag;
    quint16 type;
    std::vector<quint32> values; // for SubIFDs (330): indexes of directories
};

struct Dir {
    std::vector<Entry> entries;
    int next = -1; // index of the next directory; -1 for none
};

class TiffFile {
public:
    explicit TiffFile(bool bigEndian) : big_(bigEndian) {}

    // The file: header, then each directory followed by its longer values
    // (laid out twice: the second time every place is known).
    QByteArray build(const std::vector<Dir>& dirs)
    {
        dirAt_.assign(dirs.size(), 0);
        valuesAt_.assign(dirs.size(), {});
        QByteArray out;
        for (int pass = 0; pass < 2; ++pass) {
            out.clear();
            out.append(big_ ? "MM" : "II", 2);
            put(out, 42, 2);
            put(out, dirs.empty() ? 0 : dirAt_[0], 4);
            for (std::size_t d = 0; d < dirs.size(); ++d) {
                dirAt_[d] = quint32(out.size());
                const std::vector<Entry>& entries = dirs[d].entries;
                valuesAt_[d].assign(entries.size(), 0);
                quint32 extraAt = dirAt_[d] + 2 + 12 * quint32(entries.size()) + 4;
                QByteArray extra;
                put(out, entries.size(), 2);
                for (std::size_t e = 0; e < entries.size(); ++e) {
                    const Entry& entry = entries[e];
                    const int size = entry.type == kShort ? 2 : 4;
                    QByteArray values;
                    for (quint32 v : entry.values)
                        put(values, entry.tag == 330 ? dirAt_[v] : v, size);
                    put(out, entry.tag, 2);
                    put(out, entry.type, 2);
                    put(out, entry.values.size(), 4);
                    if (values.size() <= 4) {
                        valuesAt_[d][e] = quint32(out.size());
                        out.append(values.leftJustified(4, '\0'));
                    } else {
                        valuesAt_[d][e] = extraAt + quint32(extra.size());
                        put(out, valuesAt_[d][e], 4);
                        extra.append(values);
                    }
                }
                put(out, dirs[d].next < 0 ? 0 : dirAt_[dirs[d].next], 4);
                out.append(extra);
            }
        }
        return out;
    }

    quint32 valuesAt(int dir, int entry) const { return valuesAt_[dir][entry]; }

private:
    void put(QByteArray& b, quint64 v, int size) const
    {
        for (int i = 0; i < size; ++i)
            b.append(char(big_ ? (v >> (8 * (size - 1 - i))) & 0xFF : (v >> (8 * i)) & 0xFF));
    }

    bool big_;
    std::vector<quint32> dirAt_;
    std::vector<std::vector<quint32>> valuesAt_;
};

struct EndCase {
    const char* name;
    QByteArray bytes;
    qint64 dataOffset;
    std::optional<qint64> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::vector<EndCase> endCases()
{
    std::vector<EndCase> cases;
    {
        // Three strips, their lengths as SHORTs, the last one the longest reach.
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{273, kLong, {5000, 6000, 5500}}, {279, kShort, {1000, 400, 900}}}}});
        cases.push_back({"StripsWithShortLengths", b, 5000, 6400});
    }
    {
        // Big-endian; the picture in a sub-directory as four tiles, which
        // LibRaw finds by the place of their list of offsets; a preview's
        // strip in the first directory does not count.
        TiffFile t(true);
        const std::vector<Dir> dirs = {
            Dir{{{273, kLong, {300}}, {279, kLong, {100}}, {330, kLong, {1}}}},
            Dir{{{324, kLong, {1000, 2000, 3000, 4000}}, {325, kLong, {1000, 1000, 1000, 1200}}}},
        };
        const QByteArray b = t.build(dirs);
        cases.push_back({"TilesInASubDirectory", b, t.valuesAt(1, 0), 5200});
        cases.push_back({"TheFirstTileAsOffset", b, 1000, 5200});
        cases.push_back({"APreviewIsNotThePicture", b, 300, 400});
    }
    {
        // The picture in the second directory of the chain.
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{273, kLong, {700}}, {279, kLong, {10}}}, 1},
                                      Dir{{{273, kLong, {900}}, {279, kLong, {90000}}}}});
        cases.push_back({"SecondDirectoryOfTheChain", b, 900, 90900});
    }
    {
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{273, kLong, {700}}, {279, kLong, {10}}}}});
        cases.push_back({"NoDirectoryListsTheData", b, 800, std::nullopt});
    }
    {
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{273, kLong, {700, 800}}, {279, kLong, {100, 0}}}}});
        cases.push_back({"ALengthNotWritten", b, 700, std::nullopt});
    }
    {
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{273, kLong, {700, 800}}, {279, kLong, {100}}}}});
        cases.push_back({"FewerLengthsThanStrips", b, 700, std::nullopt});
    }
    {
        // Directories pointing at each other for ever.
        TiffFile t(false);
        const QByteArray b = t.build({Dir{{{274, kShort, {1}}}, 1}, Dir{{{274, kShort, {1}}, {330, kLong, {0}}}, 0}});
        cases.push_back({"DirectoriesInALoop", b, 700, std::nullopt});
    }
    cases.push_back({"NotATiff", QByteArray("FUJIFILMCCD-RAW 0201FF383501") + QByteArray(2000, '\0'), 100, std::nullopt});
    return cases;
}

class SensorDataEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SensorDataEnd, IsWhereTheDirectoryOfTheDataSaysItEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.tif"));
    ASSERT_TRUE(testing_support::writeBytes(path, GetParam().bytes));
    const std::unique_ptr<plat::RawStream> stream = plat::openRawStream(path);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->seek(7, SEEK_SET), 0);
    EXPECT_EQ(plat::sensorDataEnd(*stream, GetParam().dataOffset), GetParam().end);
    EXPECT_EQ(stream->tell(), 7) << "LibRaw finds its stream where it left it";
}

INSTANTIATE_TEST_SUITE_P(Files, SensorDataEnd, ::testing::ValuesIn(endCases()),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---- Developing a camera file whole ----

struct DevelopCase {
    const char* name;
    testing_support::RawSensor sensor;
    int cutBytes; // taken off the end
    bool developed;
};

void PrintTo(const DevelopCase& c, std::ostream* os) { *os << c.name; }

class DevelopRaw : public ::testing::TestWithParam<DevelopCase> {};

// Sensor data cut short would come out black where it is missing: such a file
// is not developed (the image editor then says so), a whole one is.
TEST_P(DevelopRaw, OnlyWhenItsSensorDataIsWhole)
{
    QImage preview(160, 120, QImage::Format_RGB32);
    preview.fill(Qt::red);
    const QByteArray whole = testing_support::dngWithPreview(preview, 1, GetParam().sensor);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.dng"));
    ASSERT_TRUE(testing_support::writeBytes(path, whole.chopped(GetParam().cutBytes)));
    const QImage developed = plat::developRawHalfSize(path);
    EXPECT_EQ(!developed.isNull(), GetParam().developed);
    if (!developed.isNull()) {
        EXPECT_EQ(developed.size(), QSize(128, 128));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DevelopRaw,
    ::testing::Values(DevelopCase{"WholeReadALittlePastItsEnd", testing_support::RawSensor::LosslessTilesEndingTheFile, 0, true},
                      DevelopCase{"OneByteShort", testing_support::RawSensor::LosslessTilesEndingTheFile, 1, false},
                      DevelopCase{"TilesCutInTheLast", testing_support::RawSensor::LosslessTiles, 100, false},
                      DevelopCase{"WholeTiles", testing_support::RawSensor::LosslessTiles, 0, true},
                      DevelopCase{"UncompressedCut", testing_support::RawSensor::Black, 100, false},
                      DevelopCase{"WholeUncompressed", testing_support::RawSensor::Black, 0, true}),
    [](const ::testing::TestParamInfo<DevelopCase>& info) { return std::string(info.param.name); });

} // namespace
