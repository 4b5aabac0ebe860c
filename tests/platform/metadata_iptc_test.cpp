// IPTC texts through the metadata engine: UTF-8 written with its 1:90 mark
// where a text needs it, older Latin-1 and unmarked UTF-8 texts read without
// loss (and converted, never mangled, when the mark is added), repeated
// keywords, batch writes, and the XMP counterparts kept in step.
#include "platform/jpeg_segments.h"
#include "platform/metadata/iptc.h"
#include "tests/platform/metadata_support.h"
#include "tests/support/photo_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using metadata_test::iptcBytes;
using testing_support::PhotoRecipe;

namespace {

// The envelope CharacterSet value the writer stores when it marks the block UTF-8; the tests
// compare raw dataset bytes against it.
const QByteArray kUtf8Mark("\x1B%G");
// Bytes that must never appear in a converted file; LegacyIptc searches the whole file for them
// after the old texts are rewritten.
const QByteArray kReplacement("\xEF\xBF\xBD");

// The length of the main XMP segment of a JPEG; 0 without one.
std::size_t xmpSegmentLength(const QByteArray& jpeg)
{
    // jpegHeaderSegments takes unsigned bytes and a length, so the QByteArray is viewed through an
    // unsigned pointer in place.
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    // The first APP1 (0xE1) segment whose payload starts with the 29-byte XMP identifier, its
    // terminating NUL included, counts as the main packet; other APP1 segments such as Exif fail
    // the prefix test and are skipped.
    for (const plat::JpegSegment& s : plat::jpegHeaderSegments(data, std::size_t(jpeg.size())))
        if (s.marker == 0xE1 && jpeg.mid(qsizetype(s.payload), 29) == QByteArray("http://ns.adobe.com/xap/1.0/\0", 29))
            return s.length;
    // 0 stands for "no XMP segment", which the packet-removal test relies on.
    return 0;
}

class Iptc : public ::testing::Test {
protected:
    // Each call builds a photo under a new name, so a test can make several files without
    // overwriting one. EXPECT_TRUE is used because gtest's fatal assertions only work in functions
    // returning void; a failed build is still reported.
    QString make(const PhotoRecipe& recipe)
    {
        // The counter is incremented before use, so the first file is photo1.jpg.
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(++count));
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(Iptc, TextsAreWrittenAsMarkedUtf8AndReadBack)
{
    PhotoRecipe recipe;
    const QString path = make(recipe);
    // Accents, guillemets, an em dash, CJK characters and a newline inside the caption must all
    // survive the write and the read unchanged.
    const meta::IptcValues texts{{meta::iptc::ObjectName, {QStringLiteral("Café en la Peña")}},
                                 {meta::iptc::ByLine, {QStringLiteral("Zoë Ñúñez")}},
                                 {meta::iptc::Caption, {QStringLiteral("Línea uno\nLínea dos — «fin» 日本")}}};

    const meta::WriteResult written = meta::writeIptc(path, texts);

    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    // The whole map is compared, so the read must yield no dataset beyond the three written.
    EXPECT_EQ(meta::readIptc(path), texts);
    // Exactly one CharacterSet dataset holding the mark, because the texts are not ASCII.
    EXPECT_EQ(iptcBytes(path, "Iptc.Envelope.CharacterSet"), QList<QByteArray>{kUtf8Mark});
    // é as the two bytes C3 A9.
    EXPECT_EQ(iptcBytes(path, "Iptc.Application2.ObjectName"), QList<QByteArray>{QByteArray("Caf\xC3\xA9 en la Pe\xC3\xB1" "a")});
}

TEST_F(Iptc, ALongCaptionIsWrittenWhole)
{
    const QString path = make({});
    const QString caption(2000, QLatin1Char('a'));
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Caption, {caption}).ok());
    // The raw bytes equal the UTF-8 of all 2000 characters, so the caption is neither cut nor
    // spread over several datasets.
    EXPECT_EQ(iptcBytes(path, "Iptc.Application2.Caption"), QList<QByteArray>{caption.toUtf8()});
}

// One encoding case: a name for the output, the raw bytes stored without a mark, and the text they
// must read as.
struct LegacyCase {
    const char* name;
    QByteArray stored;
    QString read;
};

// Makes gtest print only the case name for a failing parameter instead of its raw bytes.
void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.name; }

class LegacyIptc : public Iptc, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyIptc, OlderTextsReadWithoutLossAndAreConvertedOnWrite)
{
    PhotoRecipe recipe;
    // The same bytes go into two datasets, so the test shows that writing a third converts both,
    // not only the one read before.
    recipe.legacyIptc = {{meta::iptc::ByLine, GetParam().stored}, {meta::iptc::City, GetParam().stored}};
    const QString path = make(recipe);
    // The block starts unmarked, so the read below must judge the encoding from the bytes alone.
    ASSERT_TRUE(iptcBytes(path, "Iptc.Envelope.CharacterSet").isEmpty());

    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ByLine), QStringList{GetParam().read});

    // A text that is not ASCII marks the block UTF-8, and the old texts are converted with it.
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Título")}).ok());
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ByLine), QStringList{GetParam().read});
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::City), QStringList{GetParam().read});
    // Exiv2's key writes Byline in lower case. The stored bytes are now the UTF-8 of the expected
    // text, e.g. the Latin-1 F1 of "Peña" becomes C3 B1.
    EXPECT_EQ(iptcBytes(path, "Iptc.Application2.Byline"), QList<QByteArray>{GetParam().read.toUtf8()});
    EXPECT_FALSE(testing_support::readBytes(path).contains(kReplacement));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LegacyIptc,
    ::testing::Values(LegacyCase{"Latin1", QByteArray("Pe\xF1" "a Mu\xF1oz"), QStringLiteral("Peña Muñoz")},
                      LegacyCase{"Windows1252", QByteArray("\x80 5 \x93" "caf\xE9\x94"), QStringLiteral("€ 5 “café”")},
                      LegacyCase{"UnmarkedUtf8", QByteArray("Pe\xC3\xB1" "a"), QStringLiteral("Peña")},
                      LegacyCase{"Ascii", QByteArray("Ana"), QStringLiteral("Ana")}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) { return std::string(info.param.name); });

// A text in ASCII reads the same in any code page: the older texts and the
// block's envelope stay as they were, unmarked.
TEST_F(Iptc, AnAsciiTextLeavesOlderTextsAndTheirEnvelopeAlone)
{
    PhotoRecipe recipe;
    recipe.legacyIptc = {{meta::iptc::ByLine, QByteArray("Pe\xF1" "a Mu\xF1oz")}};
    const QString path = make(recipe);

    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::ObjectName, {QStringLiteral("Catedral")}).ok());

    EXPECT_TRUE(iptcBytes(path, "Iptc.Envelope.CharacterSet").isEmpty());
    // The Latin-1 bytes stay byte for byte, not converted, since the block stays unmarked.
    EXPECT_EQ(iptcBytes(path, "Iptc.Application2.Byline"), QList<QByteArray>{QByteArray("Pe\xF1" "a Mu\xF1oz")});
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ByLine), QStringList{QStringLiteral("Peña Muñoz")});
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::ObjectName), QStringList{QStringLiteral("Catedral")});
}

TEST_F(Iptc, RepeatedKeywordsAreAllReadAndReplacedTogether)
{
    PhotoRecipe recipe;
    // Keywords take three datasets; City holds the same word separately and must be left alone by
    // the keyword write.
    recipe.iptc = {{meta::iptc::Keywords, {QStringLiteral("boda"), QStringLiteral("Toledo"), QStringLiteral("verano")}},
                 {meta::iptc::City, {QStringLiteral("Toledo")}}};
    const QString path = make(recipe);
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Keywords),
              (QStringList{QStringLiteral("boda"), QStringLiteral("Toledo"), QStringLiteral("verano")}));

    // One dataset holding the whole text, as the editor writes it, replaces all three.
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Keywords, {QStringLiteral("a, b, c")}).ok());
    // One dataset with the commas kept as text: the writer does not split on them.
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Keywords), QStringList{QStringLiteral("a, b, c")});
    EXPECT_EQ(iptcBytes(path, "Iptc.Application2.Keywords"), QList<QByteArray>{QByteArray("a, b, c")});
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::City), QStringList{QStringLiteral("Toledo")});
}

TEST_F(Iptc, ABatchWritesAndErasesSeveralDatasetsAndKeepsTheRest)
{
    PhotoRecipe recipe;
    // Capture data gives the photo Exif, so the test can show the IPTC batch leaves Exif keys
    // alone.
    recipe.capture = testing_support::CaptureRecipe{};
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Old title")}},
                 {meta::iptc::Caption, {QStringLiteral("Old caption")}},
                 {meta::iptc::CountryName, {QStringLiteral("España")}},
                 {meta::iptc::Keywords, {QStringLiteral("k1"), QStringLiteral("k2")}}};
    const QString path = make(recipe);
    const QStringList exifBefore = metadata_test::exifKeys(path);
    const QImage pixels = testing_support::storedPixels(path);

    // In one batch, an empty list erases a dataset, a list holding only an empty text writes
    // nothing, and the other entries replace or add.
    const meta::WriteResult written =
        meta::writeIptc(path, {{meta::iptc::ObjectName, {QStringLiteral("New title")}},
                               {meta::iptc::Caption, {}},                 // erased
                               {meta::iptc::City, {QString()}},           // an empty text is not written
                               {meta::iptc::ByLineTitle, {QStringLiteral("Fotógrafa")}}});

    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    // Caption is gone and City absent; CountryName and Keywords, not named in the batch, stay as
    // they were.
    const meta::IptcValues expected{{meta::iptc::ObjectName, {QStringLiteral("New title")}},
                                    {meta::iptc::CountryName, {QStringLiteral("España")}},
                                    {meta::iptc::Keywords, {QStringLiteral("k1"), QStringLiteral("k2")}},
                                    {meta::iptc::ByLineTitle, {QStringLiteral("Fotógrafa")}}};
    EXPECT_EQ(meta::readIptc(path), expected);
    EXPECT_EQ(metadata_test::exifKeys(path), exifBefore);
    EXPECT_EQ(testing_support::storedPixels(path), pixels);

    // Erasing a repeated dataset removes every copy, both k1 and k2.
    ASSERT_TRUE(meta::eraseIptc(path, meta::iptc::Keywords).ok());
    EXPECT_TRUE(meta::readIptcDataset(path, meta::iptc::Keywords).isEmpty());
}

TEST_F(Iptc, WritingTheSameTextsAgainLeavesTheFileAlone)
{
    PhotoRecipe recipe;
    // recipe.iptc is also the input of the write below, so that write repeats the stored values
    // exactly.
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Título")}}, {meta::iptc::Keywords, {QStringLiteral("a"), QStringLiteral("b")}}};
    const QString path = make(recipe);
    const QByteArray before = testing_support::readBytes(path);
    ASSERT_TRUE(meta::writeIptc(path, recipe.iptc).ok());
    // Byte for byte: a write that changes nothing must not rewrite the file.
    EXPECT_EQ(testing_support::readBytes(path), before);
}

TEST_F(Iptc, ValuesTheModelCannotHoldAreRefusedAndTheFileKept)
{
    const QString path = make({});
    const QByteArray before = testing_support::readBytes(path);
    // Each entry is its own batch with one fault, so each refusal is checked alone.
    const meta::IptcValues bad[] = {
        {{meta::iptc::ObjectName, {QStringLiteral("one"), QStringLiteral("two")}}}, // not repeatable
        {{0, {QStringLiteral("record version")}}},                                  // a number, not a text
        {{55, {QStringLiteral("20240517")}}},                                       // a date, not a text
        {{300, {QStringLiteral("no such dataset")}}},
        {{meta::iptc::Caption, {QString(40000, QLatin1Char('x'))}}},                // longer than a dataset holds
    };
    for (const meta::IptcValues& values : bad) {
        EXPECT_EQ(meta::writeIptc(path, values).status, meta::WriteStatus::BadValue);
        // Checked after every refusal, so no refused batch may leave a partial write.
        EXPECT_EQ(testing_support::readBytes(path), before);
    }
}

TEST_F(Iptc, TheXmpCounterpartsFollowWhereTheFileHasThem)
{
    PhotoRecipe recipe;
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Viejo")}}, {meta::iptc::Keywords, {QStringLiteral("x")}}};
    // The file has XMP counterparts for title, keywords and City, but none for Caption.
    recipe.xmp = {{QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Viejo")},
                {QStringLiteral("Xmp.dc.subject"), QStringLiteral("x")},
                {QStringLiteral("Xmp.photoshop.City"), QStringLiteral("Lugo")}};
    const QString path = make(recipe);

    ASSERT_TRUE(meta::writeIptc(path, {{meta::iptc::ObjectName, {QStringLiteral("Nuevo título")}},
                                       {meta::iptc::Keywords, {QStringLiteral("uno"), QStringLiteral("dos")}},
                                       {meta::iptc::City, {}},
                                       {meta::iptc::Caption, {QStringLiteral("Sin equivalente XMP previo")}}})
                    .ok());

    // The title reads back in Exiv2's text form, with the language quoted.
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.dc.title"), QStringLiteral("lang=\"x-default\" Nuevo título"));
    // The two keywords appear in the subject's text form joined by ", ".
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.dc.subject"), QStringLiteral("uno, dos"));
    // Erasing IPTC City removes its XMP counterpart too.
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.photoshop.City"), std::nullopt);
    // No XMP is added where the file had none.
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.dc.description"), std::nullopt);
}

// Erasing a field whose XMP mirror was the packet's only property takes the
// packet away with its segment: the erase is done, not refused, and no
// empty packet (which readers call invalid XMP) is left behind.
TEST_F(Iptc, ErasingTheOnlyMirroredPropertyTakesThePacketAway)
{
    PhotoRecipe recipe;
    // City has no XMP counterpart, so once the title goes, nothing is left in the packet.
    recipe.iptc = {{meta::iptc::ObjectName, {QStringLiteral("Hola")}}, {meta::iptc::City, {QStringLiteral("Lugo")}}};
    recipe.xmp = {{QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Hola")}};
    const QString path = make(recipe);
    ASSERT_GT(xmpSegmentLength(testing_support::readBytes(path)), 0u);

    const meta::WriteResult erased = meta::eraseIptc(path, meta::iptc::ObjectName);

    ASSERT_TRUE(erased.ok()) << erased.message.toStdString();
    EXPECT_EQ(meta::readIptc(path), (meta::IptcValues{{meta::iptc::City, {QStringLiteral("Lugo")}}}));
    const QByteArray file = testing_support::readBytes(path);
    // 0 means no APP1 segment carries the XMP identifier; the byte search below also catches the
    // identifier left anywhere else in the file.
    EXPECT_EQ(xmpSegmentLength(file), 0u);
    EXPECT_FALSE(file.contains("http://ns.adobe.com/xap/1.0/"));
    EXPECT_TRUE(metadata_test::xmpKeys(path).isEmpty());
}

// An XMP packet is not split over segments: a mirror that would make it
// outgrow its own refuses the write, naming the photo, and nothing changes.
TEST_F(Iptc, AnXmpPacketThatWouldOutgrowItsSegmentIsRefused)
{
    PhotoRecipe recipe;
    // A JPEG segment's length field is 16 bits and counts itself, so one segment holds under 64
    // KiB; the 62500-character property fills most of it, leaving room for a short description.
    recipe.xmp = {{QStringLiteral("Xmp.dc.description"), QStringLiteral("lang=x-default corto")},
                  {QStringLiteral("Xmp.dc.source"), QString(62500, QLatin1Char('x'))}};
    const QString path = make(recipe);
    const QByteArray before = testing_support::readBytes(path);
    // Confirms the filler sits in the main segment.
    ASSERT_GT(xmpSegmentLength(before), 62500u);

    // 8000 characters mirrored into dc.description would push the packet past what one segment
    // holds.
    const meta::WriteResult refused = meta::writeIptc(path, meta::iptc::Caption, {QString(8000, QLatin1Char('d'))});

    EXPECT_EQ(refused.status, meta::WriteStatus::BadValue);
    EXPECT_TRUE(refused.message.contains(path)) << refused.message.toStdString();
    // The IPTC Caption is not written either: the whole write is refused.
    EXPECT_EQ(testing_support::readBytes(path), before);
    // What fits goes in, the packet keeping its size.
    ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Caption, {QStringLiteral("también corto")}).ok());
    EXPECT_EQ(metadata_test::xmpValue(path, "Xmp.dc.description"), QStringLiteral("lang=\"x-default\" también corto"));
    // The segment length is unchanged although the description changed, so the packet was
    // rewritten within its existing space.
    EXPECT_EQ(xmpSegmentLength(testing_support::readBytes(path)), xmpSegmentLength(before));
}

TEST_F(Iptc, APhotoWithoutIptcReadsAsEmptyAndAMissingOneAsNothing)
{
    const QString path = make({});
    // A photo without IPTC gives an empty map, not nullopt.
    EXPECT_EQ(meta::readIptc(path), meta::IptcValues());
    // A missing file gives nullopt, which tells unreadable apart from empty.
    EXPECT_EQ(meta::readIptc(dir.filePath("gone.jpg")), std::nullopt);
    // readIptcDataset cannot tell them apart: a missing file gives the same empty list as a photo
    // without the dataset.
    EXPECT_TRUE(meta::readIptcDataset(dir.filePath("gone.jpg"), meta::iptc::Caption).isEmpty());
}

TEST_F(Iptc, TiffAndPngTakeTextsToo)
{
    for (PhotoRecipe::Format format : {PhotoRecipe::Format::Tiff, PhotoRecipe::Format::Png}) {
        PhotoRecipe recipe;
        recipe.format = format;
        const QString path = dir.filePath(format == PhotoRecipe::Format::Tiff ? "t.tif" : "p.png");
        ASSERT_TRUE(testing_support::makePhoto(path, recipe));
        const QImage pixels = testing_support::storedPixels(path);
        ASSERT_TRUE(meta::writeIptc(path, meta::iptc::Caption, {QStringLiteral("Atardecer en Cádiz")}).ok());
        EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Caption), QStringList{QStringLiteral("Atardecer en Cádiz")});
        EXPECT_EQ(testing_support::storedPixels(path), pixels);
    }
}

} // namespace

namespace {

// What a write would refuse is known before any file is touched.
TEST(IptcCheck, RefusesWhatNoDatasetHolds)
{
    struct Case {
        const char* name;
        meta::IptcValues changes;
        bool ok;
    };
    // Boundaries: kLongestIptcValue ASCII characters is exactly the limit L in bytes and passes,
    // one more fails. Each é takes two UTF-8 bytes, so L/2+1 of them is L+2 bytes when L is even
    // and L+1 when L is odd, over in both cases.
    const Case cases[] = {
        {"longest value", {{meta::iptc::Caption, {QString(meta::kLongestIptcValue, QLatin1Char('a'))}}}, true},
        {"one byte more", {{meta::iptc::Caption, {QString(meta::kLongestIptcValue + 1, QLatin1Char('a'))}}}, false},
        // Two bytes each in UTF-8: half as many characters fit.
        {"non-ASCII over", {{meta::iptc::Keywords, {QString(meta::kLongestIptcValue / 2 + 1, QChar(0xE9))}}}, false},
        {"no text dataset", {{0, {QStringLiteral("x")}}}, false},
        {"title cannot repeat", {{meta::iptc::ObjectName, {QStringLiteral("a"), QStringLiteral("b")}}}, false},
        {"keywords repeat", {{meta::iptc::Keywords, {QStringLiteral("a"), QStringLiteral("b")}}}, true},
        {"erase", {{meta::iptc::Caption, {}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // checkIptc takes no path, so these refusals are decided with no file involved.
        const meta::WriteResult checked = meta::checkIptc(c.changes);
        EXPECT_EQ(checked.ok(), c.ok) << checked.message.toStdString();
        if (!c.ok) {
            // Refusals carry BadValue, the status writeIptc returns for the same faults.
            EXPECT_EQ(checked.status, meta::WriteStatus::BadValue);
        }
    }
}

} // namespace
