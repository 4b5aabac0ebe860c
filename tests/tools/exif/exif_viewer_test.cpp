// The EXIF viewer: one row per placeholder with the photo's decoded values,
// never the rows of the photo listed before; its two ways in.
#include "platform/metadata/placeholders.h"
#include "platform/metadata/text_language.h"
#include "services/SettingsStore.h"
#include "tests/support/odd_files.h"
#include "tests/tools/tools_fixture.h"
#include "tools/exif/ExifRows.h"
#include "tools/exif/Form9_VisorEXIF.h"
#include "ui_Form9_VisorEXIF.h"

#include <QTreeWidgetItem>

namespace {

using namespace tools_testing;

QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

PhotoRecipe withTexts()
{
    PhotoRecipe r;
    r.capture = testing_support::CaptureRecipe{};
    r.exifBytes = {
        {QStringLiteral("Exif.Photo.UserComment"), QByteArray("UNICODE\0", 8) + utf16le(QStringLiteral("Boda en Cádiz"))},
        {QStringLiteral("Exif.Image.XPTitle"), utf16le(QStringLiteral("Título ñ")) + QByteArray(2, '\0')},
        {QStringLiteral("Exif.Image.Artist"), QByteArray("Jos\xE9 Mar\xEDn\0", 11)}, // Latin-1, as older cameras wrote
        {QStringLiteral("Exif.Image.Copyright"), QStringLiteral("© Ana Núñez").toUtf8() + QByteArray(1, '\0')},
    };
    return r;
}

QString valueOf(const QList<exif_viewer::ExifRow>& rows, const char* key)
{
    for (const auto& row : rows)
        if (row.key == QLatin1String(key))
            return row.value;
    return QStringLiteral("(no row)");
}

class ExifViewer : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        PhotoRecipe plain;
        makeFolder({{QStringLiteral("texts.jpg"), withTexts()}, {QStringLiteral("plain.jpg"), plain}});
    }
    QString value(TForm9& viewer, const QString& key)
    {
        const auto found = viewer.ui->ListView1->findItems(key, Qt::MatchExactly, 0);
        return found.size() == 1 ? found.front()->text(1) : QStringLiteral("(%1 rows)").arg(found.size());
    }
};

TEST_F(ExifViewer, TextsAreDecodedWhateverTheirCharacterSet)
{
    bool readable = false;
    const auto rows = exif_viewer::exifRows(photo(QStringLiteral("texts.jpg")), &readable);
    EXPECT_TRUE(readable);
    EXPECT_EQ(valueOf(rows, "%EXIF-User-Comment%"), QStringLiteral("Boda en Cádiz"));
    EXPECT_EQ(valueOf(rows, "%EXIF-XP-Title%"), QStringLiteral("Título ñ"));
    EXPECT_EQ(valueOf(rows, "%EXIF-Artist%"), QStringLiteral("José Marín"));
    EXPECT_EQ(valueOf(rows, "%EXIF-Copyright%"), QStringLiteral("© Ana Núñez"));
    EXPECT_EQ(valueOf(rows, "%EXIF-F-Stop%"), QStringLiteral("f/2.8"));
    EXPECT_EQ(valueOf(rows, "%EXIF-Camera-Model%"), QStringLiteral("OV-1 Mark II"));
}

TEST_F(ExifViewer, APhotoWithoutExifStillGetsOneRowPerPlaceholder)
{
    bool readable = true;
    const auto rows = exif_viewer::exifRows(photo(QStringLiteral("plain.jpg")), &readable);
    EXPECT_FALSE(readable);
    ASSERT_EQ(rows.size(), meta::ExifPlaceholders::names().size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, meta::ExifPlaceholders::names()[i]);
        EXPECT_TRUE(rows[i].value.isEmpty()) << rows[i].key.toStdString();
    }
}

// The column titles and the library's words follow the program's language.
TEST_F(ExifViewer, TitlesAndExplainedCodesAreInTheProgramsLanguage)
{
    PhotoRecipe metered;
    metered.exif = {{QStringLiteral("Exif.Photo.MeteringMode"), QStringLiteral("5")}};
    ASSERT_TRUE(testing_support::makePhoto(photo(QStringLiteral("metered.jpg")), metered));
    TForm9 viewer(*host);
    const auto titles = [&] {
        return QStringList{viewer.ui->ListView1->headerItem()->text(0), viewer.ui->ListView1->headerItem()->text(1)};
    };
    const bool spanishWords = meta::setTextLanguage(QStringLiteral("ES")); // as the program's language pass does

    viewer.FormShow(photo(QStringLiteral("metered.jpg")));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Clave"), QStringLiteral("Valor")}));
    if (spanishWords) {
        EXPECT_EQ(value(viewer, QStringLiteral("%EXIF-Metering-Mode%")), QStringLiteral("Multisegmento"));
    }

    ASSERT_TRUE(SettingsStore().setActiveLanguage(1)); // English
    meta::setTextLanguage(QStringLiteral("EN"));
    viewer.FormShow(photo(QStringLiteral("metered.jpg")));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Key"), QStringLiteral("Value")}));
    EXPECT_EQ(value(viewer, QStringLiteral("%EXIF-Metering-Mode%")), QStringLiteral("Multi-segment"));
}

TEST_F(ExifViewer, ShowingTwiceDoesNotRepeatRowsAndAnotherPhotoReplacesThem)
{
    TForm9 viewer(*host);
    viewer.FormShow(photo(QStringLiteral("texts.jpg")));
    viewer.FormShow(photo(QStringLiteral("texts.jpg")));
    const int placeholders = int(meta::ExifPlaceholders::names().size());
    EXPECT_EQ(viewer.ui->ListView1->topLevelItemCount(), placeholders);
    EXPECT_EQ(viewer.ui->ListBox1->count(), placeholders);
    EXPECT_EQ(value(viewer, QStringLiteral("%EXIF-Camera-Make%")), QStringLiteral("Orvinta"));

    // A file that cannot be read lists empty values, not the values before.
    ASSERT_TRUE(testing_support::writeBytes(photo(QStringLiteral("broken.jpg")), QByteArray(500, 'x')));
    viewer.FormShow(photo(QStringLiteral("broken.jpg")));
    EXPECT_EQ(viewer.ui->ListView1->topLevelItemCount(), placeholders);
    EXPECT_EQ(value(viewer, QStringLiteral("%EXIF-Camera-Make%")), QString());
    EXPECT_EQ(viewer.Fichero(), photo(QStringLiteral("broken.jpg")));
}

TEST_F(ExifViewer, TheInfoPanelButtonListsTheGridsSelectedPhotoOnlyWithPhotos)
{
    TForm9 viewer(*host);
    host->selected = 0;
    QString listed;
    ScriptedDialogs::instance().pushModal([&](QDialog* d) {
        EXPECT_EQ(d, &viewer);
        listed = viewer.Fichero();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(host->commands().run(QStringLiteral("Button12")));
    EXPECT_EQ(listed, photo(QStringLiteral("texts.jpg")));
    EXPECT_EQ(ScriptedDialogs::instance().shown().back().title, QStringLiteral("EXIF"));

    host->photos.clear();
    host->selected = -1;
    const size_t before = ScriptedDialogs::instance().shown().size();
    EXPECT_TRUE(host->commands().run(QStringLiteral("Button12")));
    EXPECT_EQ(ScriptedDialogs::instance().shown().size(), before);
}

TEST_F(ExifViewer, ShowFileListsTheFileGiven)
{
    TForm9 viewer(*host);
    ScriptedDialogs::instance().pushModal([&](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_TRUE(host->commands().run(QStringLiteral("exif.showFile"), photo(QStringLiteral("plain.jpg"))));
    EXPECT_EQ(viewer.Fichero(), photo(QStringLiteral("plain.jpg")));
    EXPECT_EQ(value(viewer, QStringLiteral("%EXIF-F-Stop%")), QString());
}

} // namespace

namespace {

// Odd files under a photo's name: the viewer says what it can read, never
// waits on a pipe, never reads a huge file whole.
TEST(ExifViewerOddFiles, EachOddFileIsListedAsUnreadableOrForWhatItsHeadHolds)
{
    testing_support::PhotoRecipe recipe;
    recipe.capture = testing_support::CaptureRecipe{};
    const QByteArray good = testing_support::photoBytes(recipe);
    for (const testing_support::OddFileCase& c : testing_support::oddFileCases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.jpg"));
        ASSERT_TRUE(makeOddFile(path, c.kind, good));
        bool readable = true;
        QList<exif_viewer::ExifRow> rows;
        ASSERT_TRUE(testing_support::returnsWithoutBlocking([&] { rows = exif_viewer::exifRows(path, &readable); },
                                                            dir.path()));
        const bool headWhole = testing_support::keepsItsHead(c.kind);
        EXPECT_EQ(readable, headWhole);
        EXPECT_EQ(valueOf(rows, "%EXIF-Camera-Model%"), headWhole ? QStringLiteral("OV-1 Mark II") : QString());
    }
}

} // namespace
