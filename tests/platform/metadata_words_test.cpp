// The words the metadata library explains codes with, in the language
// chosen: its own message catalogue where the system has one, its English
// otherwise, and never the environment's language.
#include "platform/metadata/internal/library_words.h"
#include "platform/metadata/placeholders.h"
#include "platform/metadata/text_language.h"
#include "tests/support/photo_factory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <libintl.h>
#include <string>

namespace {

class LibraryWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("a.jpg"));
        testing_support::PhotoRecipe r;
        r.orientation = 1;
        r.exif = {{QStringLiteral("Exif.Photo.MeteringMode"), QStringLiteral("5")},
                  {QStringLiteral("Exif.Photo.LightSource"), QStringLiteral("0")},
                  {QStringLiteral("Exif.Image.ResolutionUnit"), QStringLiteral("2")}};
        ASSERT_TRUE(testing_support::makePhoto(path, r));
    }
    void TearDown() override { meta::setTextLanguage(QStringLiteral("EN")); }

    QStringList words() const
    {
        const auto values = meta::readExifPlaceholders(path);
        if (!values)
            return {QStringLiteral("(unreadable)")};
        QStringList out;
        for (const char* name : {"%EXIF-Metering-Mode%", "%EXIF-Light-Source%", "%EXIF-Orientation%", "%EXIF-Resolution-Unit%"})
            out << values->value(QLatin1String(name));
        return out;
    }

    static bool spanishCatalogueInstalled() { return QFile::exists(QStringLiteral("/usr/share/locale/es/LC_MESSAGES/exiv2.mo")); }

    QTemporaryDir dir;
    QString path;
};

const QStringList kEnglish = {QStringLiteral("Multi-segment"), QStringLiteral("Unknown"), QStringLiteral("top, left"),
                              QStringLiteral("inch")};

TEST_F(LibraryWords, SpanishFromTheLibrarysCatalogueAndEnglishAgain)
{
    if (!spanishCatalogueInstalled())
        GTEST_SKIP() << "the library's Spanish catalogue is not installed";
    EXPECT_EQ(words(), kEnglish);

    EXPECT_TRUE(meta::setTextLanguage(QStringLiteral("ES")));
    EXPECT_EQ(meta::textLanguage(), QStringLiteral("es"));
    EXPECT_EQ(words(), (QStringList{QStringLiteral("Multisegmento"), QStringLiteral("Desconocido"),
                                    QStringLiteral("arriba - izquierda"), QStringLiteral("pulgada")}));

    EXPECT_TRUE(meta::setTextLanguage(QStringLiteral("EN")));
    EXPECT_EQ(words(), kEnglish);
}

// A language whose catalogue is missing keeps the English words, and says so.
TEST_F(LibraryWords, ALanguageWithoutACatalogueKeepsTheEnglishWords)
{
    EXPECT_FALSE(meta::setTextLanguage(QStringLiteral("ES"), dir.path()));
    EXPECT_EQ(meta::textLanguage(), QStringLiteral("en"));
    EXPECT_EQ(words(), kEnglish);
}

// A desktop in Spanish does not make the English program's words Spanish:
// the library, installed among the system's programs, would find its
// catalogues and answer in the environment's language.
TEST_F(LibraryWords, TheEnvironmentsLanguageNeverDecides)
{
    if (!spanishCatalogueInstalled())
        GTEST_SKIP() << "the library's Spanish catalogue is not installed";
    const std::string before = std::setlocale(LC_MESSAGES, nullptr);
    const QByteArray language = qgetenv("LANGUAGE");
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    qputenv("LANGUAGE", "es");
    bindtextdomain("exiv2", "/usr/share/locale"); // where an installed program's library looks
    meta::setTextLanguage(QStringLiteral("EN"));
    const QStringList english = words();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_MESSAGES, before.c_str());
    qputenv("LANGUAGE", language);
    EXPECT_EQ(english, kEnglish);
}

struct CatalogueCase {
    const char* name;
    QByteArray bytes;
    bool valid;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

// A catalogue of one entry, "Unknown" -> "Desconocido", little-endian: the
// header, the tables of originals and translations, then the texts.
QByteArray oneEntry(quint32 translationOffset = 52)
{
    QByteArray b;
    const auto u32 = [&b](quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    for (const quint32 v : {0x950412deu, 0u, 1u, 28u, 36u, 0u, 0u}) // magic, revision, count, tables, no hash
        u32(v);
    u32(7);  // "Unknown"
    u32(44);
    u32(11); // "Desconocido"
    u32(translationOffset);
    return b + QByteArray("Unknown\0", 8) + QByteArray("Desconocido\0", 12);
}

class Catalogues : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogues, OnlyAWholeCatalogueIsRead)
{
    const auto read = meta::internal::readMessageCatalogue(GetParam().bytes);
    ASSERT_EQ(read.has_value(), GetParam().valid);
    if (read) {
        EXPECT_EQ(read->value(QByteArray("Unknown")), QStringLiteral("Desconocido"));
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, Catalogues,
                         ::testing::Values(CatalogueCase{"Empty", QByteArray(), false},
                                           CatalogueCase{"NotACatalogue", QByteArray(64, 'x'), false},
                                           CatalogueCase{"TextsPastTheEnd", oneEntry(5000), false},
                                           CatalogueCase{"Whole", oneEntry(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
