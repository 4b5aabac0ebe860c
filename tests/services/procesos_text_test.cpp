// Text, colour and size helpers.
#include "services/ProcesosImagen.h"
#include "services/SqlQuote.h"
#include "tests/support/scripted_dialogs.h"

#include <QColor>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct BytesCase {
    qint64 bytes;
    const char* text;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.bytes; }

class TransformaBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TransformaBytes, GivesTwoDecimalsUnitAndLineBreak)
{
    EXPECT_EQ(ProcesosImagen::Transforma_bytes(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransformaBytes,
                         ::testing::Values(BytesCase{0, "0.00 Bytes\n"}, BytesCase{1023, "1023.00 Bytes\n"},
                                           BytesCase{1024, "1.00 KB\n"}, BytesCase{1536, "1.50 KB\n"},
                                           BytesCase{1048576, "1.00 MB\n"},
                                           BytesCase{1572864, "1.50 MB\n"}, BytesCase{3221225472LL, "3.00 GB\n"},
                                           BytesCase{1099511627776LL, "1.00 TB\n"},
                                           // TB is the largest unit: bigger sizes stay in TB.
                                           BytesCase{1125899906842624LL, "1024.00 TB\n"},
                                           BytesCase{5LL * 1125899906842624LL, "5120.00 TB\n"},
                                           BytesCase{std::numeric_limits<qint64>::max(), "8388608.00 TB\n"}));

struct HexCase {
    const char* text;
    QColor colour;
};

void PrintTo(const HexCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexToColor : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToColor, ReadsSixHexDigitsOrGivesBlack)
{
    EXPECT_EQ(ProcesosImagen::HexToColor(QString::fromLatin1(GetParam().text)), GetParam().colour)
        << GetParam().text;
}

const QColor kBlack(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Texts, HexToColor,
    ::testing::Values(HexCase{"#FF8000", QColor(255, 128, 0)}, HexCase{"FF8000", QColor(255, 128, 0)},
                      HexCase{"#ff8000", QColor(255, 128, 0)}, HexCase{"#0A0b0C", QColor(10, 11, 12)},
                      HexCase{"#FF8000AA", QColor(255, 128, 0)}, // characters after the six are ignored
                      HexCase{"#GG0000", kBlack}, HexCase{"#12345Z", kBlack}, HexCase{"0xFF00", kBlack},
                      HexCase{"+FF800", kBlack}, HexCase{" FF800", kBlack}, HexCase{"#FF80 0", kBlack},
                      // too short: refused without reading past the end
                      HexCase{"#FF800", kBlack}, HexCase{"FF80", kBlack}, HexCase{"#", kBlack}, HexCase{"", kBlack},
                      HexCase{"##FF8000", kBlack}));

TEST(ColorToHex, GivesLowerCaseRrggbbThatReadsBack)
{
    EXPECT_EQ(ProcesosImagen::ColorToHex(QColor(255, 128, 0)), QStringLiteral("ff8000"));
    EXPECT_EQ(ProcesosImagen::ColorToHex(QColor(0, 0, 0)), QStringLiteral("000000"));
    EXPECT_EQ(ProcesosImagen::ColorToHex(QColor(1, 2, 3)), QStringLiteral("010203"));
    const QColor colour(0x12, 0xAB, 0xEF);
    EXPECT_EQ(ProcesosImagen::HexToColor(QLatin1Char('#') + ProcesosImagen::ColorToHex(colour)), colour);
}

TEST(DameVersionFormateada, JoinsTheFirstThreeCharactersWithPoints)
{
    const std::pair<const char*, const char*> cases[] = {
        {"120", "1.2.0"}, {"1300", "1.3.0"}, {"999", "9.9.9"},
        // A short text gives what it has and never reads past its end.
        {"12", "1.2"}, {"1", "1"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ProcesosImagen::Dame_Version_Formateada(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(BuscaLetras, TrueOnlyWhenEveryCharacterIsADigit)
{
    const std::pair<const char*, bool> cases[] = {{"", true},   {"123", true},  {"12a", false},
                                                  {"1 2", false}, {"-1", false}, {"0", true}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ProcesosImagen::Busca_Letras(QString::fromLatin1(in)), out) << in;
    // Digits of other scripts are not "0" to "9".
    EXPECT_FALSE(ProcesosImagen::Busca_Letras(QStringLiteral("١٢٣")));
}

TEST(BuscaEspacios, FalseWhenTheTextHoldsABlank)
{
    const std::pair<const char*, bool> cases[] = {{"", true}, {"ab", true}, {"a b", false}, {" ", false},
                                                  {"a\tb", true}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ProcesosImagen::Busca_Espacios(QString::fromLatin1(in)), out) << in;
}

TEST(SqlText, WrapsInQuotesAndDoublesInnerQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "''"}, {"abc", "'abc'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"}, {"a'b'c", "'a''b''c'"},
        {"x'; DROP TABLE t; --", "'x''; DROP TABLE t; --'"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SqlText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(SqlText(qint64(-42)), QStringLiteral("'-42'"));
}

TEST(AnsiTowcharT, ConvertsToAWideTextTheCallerOwns)
{
    const std::wstring wide = ProcesosImagen::AnsiTowchar_t(QStringLiteral("Año 2024 – ü"));
    EXPECT_EQ(wide, std::wstring(L"Año 2024 – ü"));
    EXPECT_TRUE(ProcesosImagen::AnsiTowchar_t(QString()).empty());
}

TEST(FormateaPath, EntradaAndSalidaAreInverse)
{
    const QString path = QStringLiteral("/home/ana/Fotos: 2024/boda");
    const QString flat = ProcesosImagen::Formatea_Path_Entrada(path);
    EXPECT_FALSE(flat.contains(QLatin1Char('/')));
    EXPECT_FALSE(flat.contains(QLatin1Char(':')));
    EXPECT_EQ(ProcesosImagen::Formatea_Path_Salida(flat), path);
}

TEST(EliminaExtensionFichero, CutsAtTheLastPoint)
{
    EXPECT_EQ(ProcesosImagen::EliminaExtensionFichero(QStringLiteral("foto.tar.gz")), QStringLiteral("foto.tar"));
    EXPECT_EQ(ProcesosImagen::EliminaExtensionFichero(QStringLiteral("foto")), QStringLiteral("foto"));
    EXPECT_EQ(ProcesosImagen::EliminaExtensionFichero(QString()), QString());
}

TEST(DameQXFileListRnd, NamesACatalogueBelowTheLimit)
{
    const QString name = ProcesosImagen::Dame_QXFileListRnd();
    ASSERT_TRUE(name.startsWith(QStringLiteral("QXFileList-")));
    bool ok = false;
    const qint64 n = name.mid(11).toLongLong(&ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 999999999);
}

TEST(Printsize, ShowsOneDecimalInAPlainMessage)
{
    testing_support::ScriptedDialogs::instance().clear();
    ProcesosImagen::printsize(1536);
    EXPECT_EQ(testing_support::ScriptedDialogs::instance().texts(), QStringList{QStringLiteral("1.5 kB\n")});
}

} // namespace
