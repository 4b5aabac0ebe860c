// The IPTC editor's texts through the metadata engine: the nine fields at
// their longest with non-ASCII letters and apostrophes, typed keywords as one
// dataset, datasets of untouched fields kept as another program stored them,
// older Latin-1 texts kept, everything else of the photo untouched, and the
// photos it must refuse left byte for byte as they were.
#include "platform/metadata/exif_list.h"
#include "platform/metadata/iptc.h"
#include "tests/support/photo_factory.h"
#include "tests/tools/iptc/other_programs_iptc.h"
#include "tools/iptc/IptcFields.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace iptc_editor;
using namespace iptc_testing;
using testing_support::PhotoRecipe;
using testing_support::readBytes;

namespace {

// A text of exactly `length` characters mixing ASCII, an apostrophe and
// letters of two and three bytes in UTF-8.
QString longText(int length)
{
    const QString pattern = QStringLiteral("José O'Brien, Peñíscola € ");
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

class IptcFields : public ::testing::Test {
protected:
    QString make(const PhotoRecipe& recipe = {}, const QString& name = {})
    {
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("photo%1.jpg").arg(++count) : name);
        EXPECT_TRUE(testing_support::makePhoto(path, recipe));
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

class EachField : public IptcFields, public ::testing::WithParamInterface<int> {};

TEST_P(EachField, TheLongestTextIsWrittenWholeAndReadBackByteForByte)
{
    const int field = GetParam();
    const FieldSpec& spec = kFields[std::size_t(field)];
    const QString path = make();
    FieldTexts texts;
    texts[std::size_t(field)] = longText(spec.maxLength);

    const meta::WriteResult written = writeFields(path, texts);

    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(meta::readIptcDataset(path, spec.dataset), QStringList{texts[std::size_t(field)]});
    EXPECT_EQ(readFields(path), texts);
    // The very UTF-8 bytes are in the file (é as C3 A9, € as E2 82 AC), not a cut or converted copy.
    EXPECT_TRUE(readBytes(path).contains(texts[std::size_t(field)].toUtf8()));
    EXPECT_TRUE(readBytes(path).contains(QByteArray("\x1B%G"))); // the UTF-8 mark, dataset 1:90
}

INSTANTIATE_TEST_SUITE_P(Fields, EachField, ::testing::Range(0, int(FieldCount)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kFields[std::size_t(info.param)].control);
                         });

TEST_F(IptcFields, AllNineTogetherAndTheKeywordsAsOneDataset)
{
    const QString path = make();
    FieldTexts texts = {QStringLiteral("Ceremonia en la iglesia de San Ginés\nsegunda línea"),
                        QStringLiteral("Café d'été"),
                        QStringLiteral("José O'Brien"),
                        QStringLiteral("Fotógrafo"),
                        QStringLiteral("© 2024 José O'Brien"),
                        QStringLiteral("a, b, c"),
                        QStringLiteral("Madrid"),
                        QStringLiteral("Comunidad de Madrid"),
                        QStringLiteral("España")};

    ASSERT_TRUE(writeFields(path, texts).ok());

    EXPECT_EQ(readFields(path), texts);
    // Seven characters in one dataset, not three keywords.
    EXPECT_EQ(meta::readIptcDataset(path, meta::iptc::Keywords), QStringList{QStringLiteral("a, b, c")});
    // A title with é carries the two bytes C3 A9.
    EXPECT_TRUE(readBytes(path).contains(QByteArray("Caf\xC3\xA9 d'\xC3\xA9t\xC3\xA9")));
}

// What the editor writes after the user changed `field` of the photo it loaded.
FieldEdit editedIn(const QString& path, Field field, const QString& text)
{
    const FieldValues values = *readFieldValues(path);
    const FieldTexts shown = textsOf(values);
    FieldTexts now = shown;
    now[std::size_t(field)] = text;
    return FieldEdit::fromFields(now, shown, path, values);
}

TEST_F(IptcFields, RepeatedDatasetsAreShownJoined)
{
    const QString path = make(otherProgramsIptc());
    const std::optional<FieldTexts> read = readFields(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*read)[Keywords], QStringLiteral("Eva, Gallery, Framkalla jul06 mamma"));
    EXPECT_EQ((*read)[Creator], QStringLiteral("Ana, Luis"));
    EXPECT_EQ((*read)[Title], QStringLiteral("Viejo"));
}

// Only the typed field changes: the keywords and creators the user did not
// touch keep their datasets, values and order exactly.
TEST_F(IptcFields, FieldsTheUserDidNotChangeKeepTheirDatasetsAsTheyWere)
{
    const QString path = make(otherProgramsIptc());

    ASSERT_TRUE(writeFields(path, editedIn(path, Title, QStringLiteral("Nuevo"))).ok());

    EXPECT_EQ(record2(path), (QList<Dataset>{{"Iptc.Application2.Keywords", "Eva"},
                                             {"Iptc.Application2.ObjectName", "Nuevo"},
                                             {"Iptc.Application2.Keywords", "Gallery"},
                                             {"Iptc.Application2.Byline", "Ana"},
                                             {"Iptc.Application2.Keywords", "Framkalla jul06 mamma"},
                                             {"Iptc.Application2.Byline", "Luis"}}));
}

// Typed keywords are one dataset holding the whole text, where the first old
// keyword was; the untouched creators stay as they were.
TEST_F(IptcFields, TypedKeywordsBecomeOneDataset)
{
    const QString path = make(otherProgramsIptc());

    ASSERT_TRUE(writeFields(path, editedIn(path, Keywords, QStringLiteral("Eva, Gallery, boda"))).ok());

    EXPECT_EQ(record2(path), (QList<Dataset>{{"Iptc.Application2.Keywords", "Eva, Gallery, boda"},
                                             {"Iptc.Application2.ObjectName", "Viejo"},
                                             {"Iptc.Application2.Byline", "Ana"},
                                             {"Iptc.Application2.Byline", "Luis"}}));
}

// Applied to another photo, an untouched field carries the loaded photo's
// datasets as they are; the photo they were loaded from keeps its own.
TEST_F(IptcFields, AnotherPhotoGetsTheUntouchedFieldsDatasetByDataset)
{
    const QString source = make(otherProgramsIptc());
    PhotoRecipe otherRecipe;
    otherRecipe.iptc = {{meta::iptc::Keywords, {QStringLiteral("x")}}, {meta::iptc::City, {QStringLiteral("Lund")}}};
    const QString other = make(otherRecipe);
    const FieldEdit edit = editedIn(source, Title, QStringLiteral("Todas"));
    const auto sourceBefore = record2(source);

    ASSERT_TRUE(writeFields(other, edit).ok());
    ASSERT_TRUE(writeFields(source, edit).ok());

    EXPECT_EQ(meta::readIptcDataset(other, meta::iptc::Keywords),
              (QStringList{QStringLiteral("Eva"), QStringLiteral("Gallery"), QStringLiteral("Framkalla jul06 mamma")}));
    EXPECT_EQ(meta::readIptcDataset(other, meta::iptc::ByLine), (QStringList{QStringLiteral("Ana"), QStringLiteral("Luis")}));
    EXPECT_EQ(meta::readIptcDataset(other, meta::iptc::ObjectName), QStringList{QStringLiteral("Todas")});
    // The loaded photo had no city: the same texts for every photo, so it goes.
    EXPECT_TRUE(meta::readIptcDataset(other, meta::iptc::City).isEmpty());
    auto expected = sourceBefore;
    expected[1].second = "Todas";
    EXPECT_EQ(record2(source), expected);
}

// When the photo shown could not be read, its fields are empty and nothing
// was loaded: applied to the other photos, only what the user typed goes in,
// and their other datasets stay (an unread photo never erases the strip).
TEST_F(IptcFields, WithoutALoadedPhotoOnlyTypedFieldsAreWritten)
{
    const QString other = make(otherProgramsIptc());
    const auto before = record2(other);
    FieldTexts now{};
    now[std::size_t(Title)] = QStringLiteral("Todas");
    const FieldEdit edit = FieldEdit::fromFields(now, FieldTexts{}, QString(), FieldValues{});

    ASSERT_TRUE(writeFields(other, edit).ok());

    auto expected = before;
    expected[1].second = "Todas";
    EXPECT_EQ(record2(other), expected);
}

TEST_F(IptcFields, AnEmptyFieldRemovesItsDataset)
{
    PhotoRecipe recipe;
    recipe.iptc = {{meta::iptc::City, {QStringLiteral("Sevilla")}}, {meta::iptc::ObjectName, {QStringLiteral("Feria")}}};
    const QString path = make(recipe);
    FieldTexts texts = *readFields(path);
    texts[City].clear();

    ASSERT_TRUE(writeFields(path, texts).ok());

    const meta::IptcValues values = *meta::readIptc(path);
    EXPECT_FALSE(values.contains(meta::iptc::City));
    EXPECT_EQ(values.value(meta::iptc::ObjectName), QStringList{QStringLiteral("Feria")});
}

// An older program's Latin-1 text stays readable when another field is edited.
TEST_F(IptcFields, LegacyLatin1TextIsKeptWhenAnotherFieldChanges)
{
    PhotoRecipe recipe;
    recipe.legacyIptc = {{meta::iptc::City, QByteArray("Le\xF3n")}, {meta::iptc::ByLine, QByteArray("Mu\xF1oz")}};
    const QString path = make(recipe);
    FieldTexts texts = *readFields(path);
    ASSERT_EQ(texts[City], QStringLiteral("León"));
    texts[Title] = QStringLiteral("Catedral");

    ASSERT_TRUE(writeFields(path, texts).ok());

    const FieldTexts after = *readFields(path);
    EXPECT_EQ(after[City], QStringLiteral("León"));
    EXPECT_EQ(after[Creator], QStringLiteral("Muñoz"));
    EXPECT_EQ(after[Title], QStringLiteral("Catedral"));
    EXPECT_FALSE(readBytes(path).contains(QByteArray("\xEF\xBF\xBD"))); // no replacement character
}

TEST_F(IptcFields, EverythingElseOfThePhotoStays)
{
    PhotoRecipe recipe;
    recipe.size = QSize(96, 64);
    recipe.capture.emplace();
    recipe.gps = meta::GpsPosition{40.4168, -3.7038};
    recipe.iccProfile = true;
    recipe.orientation = 6;
    recipe.exif = {{QStringLiteral("Exif.Image.Artist"), QStringLiteral("Ana")}};
    recipe.xmp = {{QStringLiteral("Xmp.xmp.Rating"), QStringLiteral("4")}};
    recipe.iptc = {{40, {QStringLiteral("Sin recortar")}}}; // special instructions: not one of the nine
    const QString path = make(recipe);
    const auto exifBefore = meta::readExifList(path);
    const QImage pixelsBefore = testing_support::storedPixels(path);
    QImageReader iccBefore(path);
    const QByteArray profileBefore = iccBefore.read().colorSpace().iccProfile();
    ASSERT_FALSE(profileBefore.isEmpty());

    FieldTexts texts;
    texts[Caption] = QStringLiteral("Nueva descripción");
    ASSERT_TRUE(writeFields(path, texts).ok());

    EXPECT_EQ(meta::readExifList(path), exifBefore);
    EXPECT_EQ(testing_support::storedPixels(path), pixelsBefore);
    QImageReader iccAfter(path);
    EXPECT_EQ(iccAfter.read().colorSpace().iccProfile(), profileBefore);
    EXPECT_EQ(meta::readIptcDataset(path, 40), QStringList{QStringLiteral("Sin recortar")});
    EXPECT_TRUE(readBytes(path).contains("Rating"));
}

TEST_F(IptcFields, ReadOnlyPhotosAreRefusedAndLeftAsTheyWere)
{
    const QString path = make();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)); // 0444
    const QByteArray before = readBytes(path);
    FieldTexts texts;
    texts[Title] = QStringLiteral("No");

    // Root could write the file anyway: the permission bits decide.
    EXPECT_EQ(writeFields(path, texts).status, meta::WriteStatus::RefusedReadOnly) << "uid " << ::getuid();
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(IptcFields, OnlyJpegFilesAreWritten)
{
    struct Case {
        const char* name;
        PhotoRecipe::Format format;
        const char* file;
    };
    for (const Case& c : {Case{"tiff", PhotoRecipe::Format::Tiff, "photo.tif"}, Case{"png", PhotoRecipe::Format::Png, "photo.png"},
                          Case{"png named jpg", PhotoRecipe::Format::Png, "fake.jpg"}}) {
        SCOPED_TRACE(c.name);
        PhotoRecipe recipe;
        recipe.format = c.format;
        const QString path = make(recipe, QLatin1String(c.file));
        const QByteArray before = readBytes(path);
        FieldTexts texts;
        texts[Title] = QStringLiteral("Título");
        EXPECT_EQ(writeFields(path, texts).status, meta::WriteStatus::UnsupportedFormat);
        EXPECT_EQ(readBytes(path), before);
    }
    FieldTexts texts;
    EXPECT_EQ(writeFields(dir.filePath(QStringLiteral("missing.jpg")), texts).status, meta::WriteStatus::Missing);
}

// A text too long for any dataset (possible only when it was read from a
// photo) is refused before the file is opened for writing.
TEST_F(IptcFields, TextsNoDatasetHoldsAreRefusedBeforeAnythingIsTouched)
{
    const QString path = make();
    const QByteArray before = readBytes(path);
    FieldTexts texts;
    texts[Keywords] = QString(meta::kLongestIptcValue / 3 + 1, QChar(0x20AC)); // three bytes each
    const meta::WriteResult checked = checkFields(texts);
    EXPECT_EQ(checked.status, meta::WriteStatus::BadValue);
    EXPECT_TRUE(checked.message.startsWith(QStringLiteral("Memo3")));
    EXPECT_EQ(writeFields(path, texts).status, meta::WriteStatus::BadValue);
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(IptcFields, ReadingAPhotoThatCannotBeReadGivesNothing)
{
    EXPECT_FALSE(readFields(dir.filePath(QStringLiteral("missing.jpg"))).has_value());
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    ASSERT_TRUE(testing_support::writeBytes(junk, QByteArray(100, 'j')));
    EXPECT_FALSE(readFields(junk).has_value());
    // A photo without IPTC reads as nine empty texts.
    EXPECT_EQ(readFields(make()), FieldTexts{});
}

} // namespace
