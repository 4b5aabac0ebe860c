// The IPTC block edited dataset by dataset: the datasets asked for are
// replaced where they stood or put in number order, the character set mark
// is added only where a written text needs it (and the older texts are then
// converted so that they read the same), and every other byte stays: other
// records, dates and times, unknown datasets, padding and bytes that are no
// dataset at all.
#include "platform/metadata/internal/iim.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using meta::internal::editedIim;
using meta::internal::parseIim;

// One dataset with a short length, as the test writes it by hand.
QByteArray ds(int record, int number, const QByteArray& value)
{
    QByteArray bytes;
    bytes += char(0x1C);
    bytes += char(record);
    bytes += char(number);
    bytes += char(value.size() >> 8);
    bytes += char(value.size() & 0xFF);
    return bytes + value;
}

const QByteArray kVersion = ds(2, 0, QByteArray("\x00\x04", 2));
const QByteArray kUtf8Mark = ds(1, 90, QByteArray("\x1B%G"));

struct EditCase {
    const char* name;
    QByteArray block;
    meta::IptcValues changes;
    QByteArray expected;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class IimEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(IimEdit, ChangesWhatWasAskedAndKeepsEveryOtherByte)
{
    const EditCase& c = GetParam();
    const QByteArray edited = editedIim(c.block, c.changes);
    EXPECT_EQ(edited.toHex(' ').toStdString(), c.expected.toHex(' ').toStdString());
}

const QByteArray kTitle = ds(2, 5, "T");
const QByteArray kCity = ds(2, 90, "Toledo");
const QByteArray kLegacyCity = ds(2, 90, "Le\xF3n");                 // Latin-1, no mark
const QByteArray kTime = ds(2, 60, "101500");                        // a time without a zone
const QByteArray kDate = ds(2, 55, "20240517");
const QByteArray kUnknown = ds(2, 221, "0:0:0:-00001\xF3");          // no dataset the model defines
const QByteArray kEnvelope = ds(1, 0, QByteArray("\x00\x04", 2)) + ds(1, 20, QByteArray("\x00\x01", 2));
const QByteArray kRecord3 = ds(3, 10, "x");

INSTANTIATE_TEST_SUITE_P(
    Blocks, IimEdit,
    ::testing::Values(
        EditCase{"ReplacedWhereTheFirstStoodTheOthersRemoved",
                 kVersion + ds(2, 25, "a") + kTitle + ds(2, 25, "b") + kCity,
                 {{meta::iptc::Keywords, {QStringLiteral("k, l")}}},
                 kVersion + ds(2, 25, "k, l") + kTitle + kCity},
        EditCase{"SeveralValuesOfARepeatableDataset",
                 kVersion + kTitle + ds(2, 25, "a"),
                 {{meta::iptc::Keywords, {QStringLiteral("x"), QString(), QStringLiteral("y")}}},
                 kVersion + kTitle + ds(2, 25, "x") + ds(2, 25, "y")},
        EditCase{"ANewDatasetGoesInNumberOrder",
                 kVersion + kTitle + kCity,
                 {{meta::iptc::Keywords, {QStringLiteral("k")}}},
                 kVersion + kTitle + ds(2, 25, "k") + kCity},
        EditCase{"ANewDatasetAfterTheLastWhenNoneIsHigher",
                 kVersion + kTitle + kCity + QByteArray(3, '\0'),
                 {{meta::iptc::Caption, {QStringLiteral("c")}}},
                 kVersion + kTitle + kCity + ds(2, 120, "c") + QByteArray(3, '\0')},
        EditCase{"SeveralNewDatasetsKeepTheirOrder",
                 kVersion + kCity,
                 {{meta::iptc::Caption, {QStringLiteral("c")}}, {meta::iptc::ObjectName, {QStringLiteral("T")}}},
                 kVersion + kTitle + kCity + ds(2, 120, "c")},
        // Not sorted: a new dataset goes before the first of a higher number.
        EditCase{"ABlockOutOfOrderKeepsItsOrder",
                 kVersion + kCity + kTitle + ds(2, 25, "k"),
                 {{meta::iptc::ObjectName, {QStringLiteral("U")}}, {meta::iptc::ByLine, {QStringLiteral("B")}}},
                 kVersion + ds(2, 80, "B") + kCity + ds(2, 5, "U") + ds(2, 25, "k")},
        EditCase{"ANewRecord2StartsWithItsVersionBetweenTheOtherRecords",
                 kEnvelope + kRecord3,
                 {{meta::iptc::ObjectName, {QStringLiteral("T")}}},
                 kEnvelope + kVersion + kTitle + kRecord3},
        EditCase{"AnEmptyBlockGetsAVersionAndTheDataset",
                 QByteArray(),
                 {{meta::iptc::ObjectName, {QStringLiteral("T")}}},
                 kVersion + kTitle},
        EditCase{"ErasingEveryValue",
                 kVersion + ds(2, 25, "a") + kTitle + ds(2, 25, "b"),
                 {{meta::iptc::Keywords, {}}},
                 kVersion + kTitle},
        EditCase{"ErasingWhatIsNotThereChangesNothing",
                 kVersion + kTitle,
                 {{meta::iptc::Caption, {}}, {meta::iptc::City, {QString()}}},
                 kVersion + kTitle},
        EditCase{"AnAsciiTextNeedsNoMarkAndOlderTextsStay",
                 kEnvelope + kVersion + kLegacyCity,
                 {{meta::iptc::ObjectName, {QStringLiteral("T")}}},
                 kEnvelope + kVersion + kTitle + kLegacyCity},
        EditCase{"ANonAsciiTextAddsTheMarkInItsPlaceAndConvertsOlderTextsOnly",
                 kEnvelope + ds(1, 100, "uno") + kVersion + kDate + kTime + kLegacyCity + kUnknown,
                 {{meta::iptc::ObjectName, {QStringLiteral("Título")}}},
                 kEnvelope + kUtf8Mark + ds(1, 100, "uno") + kVersion + ds(2, 5, "T\xC3\xADtulo") + kDate + kTime
                     + ds(2, 90, "Le\xC3\xB3n") + kUnknown},
        EditCase{"Windows1252TextsReadTheSameInUtf8",
                 kVersion + ds(2, 80, "\x80 5 \x93" "caf\xE9\x94"),
                 {{meta::iptc::City, {QStringLiteral("Córdoba")}}},
                 kUtf8Mark + kVersion + ds(2, 80, "\xE2\x82\xAC 5 \xE2\x80\x9C" "caf\xC3\xA9\xE2\x80\x9D")
                     + ds(2, 90, "C\xC3\xB3rdoba")},
        EditCase{"AnotherCodePageMarkIsReplaced",
                 ds(1, 90, "\x1B-A") + kVersion + kLegacyCity,
                 {{meta::iptc::ObjectName, {QStringLiteral("Ñ")}}},
                 kUtf8Mark + kVersion + ds(2, 5, "\xC3\x91") + ds(2, 90, "Le\xC3\xB3n")},
        EditCase{"ABlockMarkedUtf8ChangesOnlyTheDataset",
                 kUtf8Mark + kVersion + ds(2, 90, "Le\xF3n"), // another program's Latin-1 despite the mark
                 {{meta::iptc::ObjectName, {QStringLiteral("Ñ")}}},
                 kUtf8Mark + kVersion + ds(2, 5, "\xC3\x91") + ds(2, 90, "Le\xF3n")},
        EditCase{"BytesThatAreNoDatasetStayWhereTheyAre",
                 QByteArray("\0\0", 2) + kVersion + QByteArray("junk") + kCity + QByteArray("\x1C\x02\x05\x00\x40" "cut", 8),
                 {{meta::iptc::ObjectName, {QStringLiteral("T")}}},
                 QByteArray("\0\0", 2) + kVersion + QByteArray("junk") + kTitle + kCity
                     + QByteArray("\x1C\x02\x05\x00\x40" "cut", 8)}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(Iim, ExtendedLengthsAreReadAndWritten)
{
    // A 40000-byte caption needs the extended form: 0x8004 then four bytes of length.
    const QByteArray caption(40000, 'c');
    const meta::internal::IimItem written = meta::internal::iimDataset(2, 120, caption);
    EXPECT_EQ(written.bytes.left(9).toHex(' ').toStdString(), "1c 02 78 80 04 00 00 9c 40");

    const QByteArray block = kVersion + written.bytes + kCity;
    const auto items = parseIim(block);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].record, 2);
    EXPECT_EQ(items[1].number, 120);
    EXPECT_EQ(items[1].value(), caption);
    EXPECT_EQ(items[2].value(), QByteArray("Toledo"));
    EXPECT_EQ(meta::internal::joinIim(items), block);

    // An untouched extended dataset keeps its bytes through an edit.
    EXPECT_EQ(editedIim(block, {{meta::iptc::ObjectName, {QStringLiteral("T")}}}),
              kVersion + kTitle + written.bytes + kCity);
}

TEST(Iim, DatasetsCutShortOrWithAnImpossibleLengthAreKeptAsBytes)
{
    const QByteArray cases[] = {
        kVersion + QByteArray("\x1C\x02\x78\x10\x00" "short", 10),          // longer than what is left
        kVersion + QByteArray("\x1C\x02\x78\x80\x05\x00\x00\x00\x00\x01x", 11), // five bytes of length
        kVersion + QByteArray("\x1C\x02", 2),                              // cut in its header
    };
    for (const QByteArray& block : cases) {
        SCOPED_TRACE(block.toHex(' ').toStdString());
        const auto items = parseIim(block);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_TRUE(items[0].isDataset());
        EXPECT_FALSE(items[1].isDataset());
        EXPECT_EQ(meta::internal::joinIim(items), block);
    }
}

} // namespace
