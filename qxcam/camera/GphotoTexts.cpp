/*
 * Translates between the texts of libgphoto2's configuration widgets and the property codes of the
 * shared setting tables, in both directions. The public functions switch on the property id to one
 * helper pair per setting. ISO, aperture and shutter speed search the tablas tables by numeric
 * value, and exposure compensation packs its value into a signed byte counted in eighths of a
 * stop. White balance uses a fixed list of spellings, and the remaining settings parse plain
 * numbers. Text that cannot be read gives no code, while a readable value with no table row gives
 * kUnknownCode.
 */
#include "qxcam/camera/GphotoTexts.h"

#include "qxcam/PropertyTables.h"
#include "qxcam/camera/CameraSdk.h"

#include <QRegularExpression>

#include <cmath>

namespace cam::gphoto_texts {
namespace {

// Trims, drops one leading plus sign and parses a double, so "+1.5" reads as 1.5; text that does
// not parse, or a result that is not finite, gives nothing.
std::optional<double> number(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Plain decimal text without trailing zeros: 0.333, 1.5, 2, -1.667.
QString decimal(double v)
{
    // Rounds to three decimals, then strips trailing zeros and a bare point: 1.5 becomes "1.500"
    // and then "1.5", and 2 becomes "2.000" and then "2". A tiny negative value prints as
    // "-0.000", trims to "-0" and is returned as "0".
    QString t = QString::number(v, 'f', 3);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// ---- ISO ----
std::optional<std::uint32_t> isoCode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return 0x00;
    const auto v = number(t);
    if (!v)
        return std::nullopt;
    // Rows are compared as whole numbers, so "100.7" is truncated to 100 and matches a row whose
    // text is "100"; rows with code 0 or 0xFFFFFFFF are never matched here.
    for (const tablas::CodeText& row : tablas::iso())
        if (row.code != 0xFFFFFFFF && row.code != 0 && QString::fromLatin1(row.text) == QString::number(qint64(*v)))
            return row.code;
    // A number with no row is still a readable value, hence kUnknownCode rather than nothing.
    return kUnknownCode;
}

QString isoText(std::uint32_t code)
{
    if (code == 0x00)
        return QStringLiteral("Auto");
    if (code == 0xFFFFFFFF)
        return {};
    return tablas::textOf(tablas::iso(), code);
}

// ---- Aperture ----
std::optional<std::uint32_t> apertureCode(const QString& text)
{
    // "f/5.6", "F5.6" and "5.6" all read alike; only one prefix is removed.
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("f/"), Qt::CaseInsensitive))
        t.remove(0, 2);
    else if (t.startsWith(QLatin1Char('f'), Qt::CaseInsensitive))
        t.remove(0, 1);
    const auto v = number(t);
    if (!v || *v <= 0)
        return std::nullopt;
    for (const tablas::CodeText& row : tablas::aperture()) {
        if (row.code == 0x00 || row.code == 0xFFFFFFFF)
            continue;
        // The first row whose text parses to within 0.05 of the value wins; a row text that does
        // not parse counts as 0 and never meets a positive value.
        if (std::abs(QString::fromLatin1(row.text).toDouble() - *v) < 0.05)
            return row.code;
    }
    return kUnknownCode;
}

QString apertureText(std::uint32_t code)
{
    if (code == 0x00 || code == 0xFFFFFFFF)
        return {};
    const QString t = tablas::textOf(tablas::aperture(), code);
    // An unknown code gives empty text rather than a bare "f/".
    return t.isEmpty() ? QString() : QStringLiteral("f/") + t;
}

// ---- Shutter speed ----
// Seconds of a table text: "Bulb", "30 h" (30 s), "0 h5" (0.5 s), "125" (1/125 s).
std::optional<double> tableSeconds(const QString& text)
{
    if (text == QLatin1String("Bulb"))
        return 0.0;
    if (text == QLatin1String("unknown"))
        return std::nullopt;
    const qsizetype h = text.indexOf(QLatin1String(" h"));
    if (h >= 0)
        return (text.left(h) + QLatin1Char('.') + text.mid(h + 2) + QLatin1Char('0')).toDouble();
    const double n = text.toDouble();
    // Any other text is a denominator, "125" giving 0.008 s; zero or text that does not parse
    // gives nothing.
    return n > 0 ? std::optional<double>(1.0 / n) : std::nullopt;
}

std::optional<std::uint32_t> shutterCode(const QString& text)
{
    const auto seconds = shutterSeconds(text);
    if (!seconds)
        return std::nullopt;
    // Bulb has its own fixed code and is not searched for in the table.
    if (*seconds == 0.0)
        return 0x0C;
    std::optional<std::uint32_t> best;
    double bestDistance = std::log(1.15); // within 15 %: never a neighbouring third stop
    for (const tablas::CodeText& row : tablas::shutterSpeed()) {
        const auto s = tableSeconds(QString::fromLatin1(row.text));
        if (!s || *s == 0.0)
            continue;
        // Distance is a ratio on a log scale: a widget's "1/120" against the row "125" gives
        // |ln(120/125)|, about 0.041, well inside ln 1.15 (about 0.140), while one third stop
        // apart is about 0.231.
        const double distance = std::abs(std::log(*s / *seconds));
        // The 1e-9 margin makes an equal distance keep the earlier row.
        if (distance < bestDistance - 1e-9) {
            bestDistance = distance;
            best = row.code;
        }
    }
    // No row within 15 % leaves kUnknownCode.
    return best ? *best : kUnknownCode;
}

QString shutterText(std::uint32_t code)
{
    const QString t = tablas::textOf(tablas::shutterSpeed(), code);
    if (t.isEmpty() || t == QLatin1String("unknown"))
        return {};
    if (t == QLatin1String("Bulb"))
        return QStringLiteral("bulb");
    const qsizetype h = t.indexOf(QLatin1String(" h"));
    if (h >= 0)
        return t.mid(h + 2).isEmpty() ? t.left(h) : t.left(h) + QLatin1Char('.') + t.mid(h + 2);
    return QStringLiteral("1/") + t;
}

// ---- Exposure compensation ----
std::optional<std::uint32_t> compensationCode(const QString& text)
{
    const auto v = number(text);
    if (!v)
        return std::nullopt;
    const double magnitude = std::abs(*v);
    // The 1e-9 keeps a value such as 2 that arrives as 1.9999999 from losing a whole stop.
    int whole = int(std::floor(magnitude + 1e-9));
    const double frac = magnitude - whole;
    // Camera steps are thirds or halves: 1/3 -> 3, 1/2 -> 4, 2/3 -> 5 (in eighths of a stop).
    int eighths = 0;
    // Worked: -1.7 gives whole 1 and frac 0.7, which lies between 7/12 and 5/6, so eighths 5,
    // units 13 and the code 0x100 - 13 = 0xF3. A fraction of 5/6 or more rounds up to the next
    // whole stop.
    if (frac < 1.0 / 6)
        eighths = 0;
    else if (frac < 5.0 / 12)
        eighths = 3;
    else if (frac < 7.0 / 12)
        eighths = 4;
    else if (frac < 5.0 / 6)
        eighths = 5;
    else
        ++whole;
    const int units = whole * 8 + eighths;
    // Sixteen stops or more do not fit the seven bits left for the magnitude.
    if (units > 0x7F)
        return kUnknownCode;
    if (units == 0)
        return 0x00;
    // Negative values are stored as the byte's two's complement.
    return *v < 0 ? std::uint32_t(0x100 - units) : std::uint32_t(units);
}

QString compensationText(std::uint32_t code)
{
    const auto v = exposureCompensationValue(code);
    return v ? decimal(*v) : QString();
}

// ---- White balance ----
struct Spelling {
    const char* text;
    std::uint32_t code;
};
constexpr Spelling kWhiteBalanceTexts[] = {
    {"Auto", 0},         {"Automatic", 0},          {"AWB", 0},          {"AWB White", 0},
    {"Auto ambience priority", 0}, {"Daylight", 1}, {"Cloudy", 2},       {"Tungsten", 3},
    {"Incandescent", 3}, {"Fluorescent", 4},        {"Flash", 5},        {"Manual", 6},
    {"Custom", 6},       {"Preset", 6},             {"Shade", 8},        {"Shadow", 8},
    {"Color Temperature", 9}, {"Colour Temperature", 9}, {"Kelvin", 9},  {"Choose Color Temperature", 9},
};

std::optional<std::uint32_t> whiteBalanceCode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Matching ignores letter case and surrounding blanks; any other non-empty text is
    // kUnknownCode.
    for (const Spelling& s : kWhiteBalanceTexts)
        if (t.compare(QLatin1String(s.text), Qt::CaseInsensitive) == 0)
            return s.code;
    return kUnknownCode;
}

QString whiteBalanceText(std::uint32_t code)
{
    // Code 7, and any code not in the list, gives empty text.
    for (const Spelling& s : kWhiteBalanceTexts)
        if (s.code == code)
            return QString::fromLatin1(s.text); // the first spelling of each code is libgphoto2's usual one
    return {};
}

// ---- Plain numbers: colour temperature, battery ----
std::optional<std::uint32_t> kelvinCode(const QString& text)
{
    QString t = text.trimmed();
    // "5200K", "5200 k" and "5200" all read as 5200; values outside 0 to 100000 give nothing.
    if (t.endsWith(QLatin1Char('K'), Qt::CaseInsensitive))
        t.chop(1);
    const auto v = number(t);
    if (!v || *v < 0 || *v > 100000)
        return std::nullopt;
    return std::uint32_t(std::lround(*v));
}

std::optional<std::uint32_t> batteryCode(const QString& text)
{
    QString t = text.trimmed();
    // Mains power is given as 0xFFFFFFFF, which textFromCode shows as "AC".
    if (t.startsWith(QLatin1String("AC"), Qt::CaseInsensitive) || t.contains(QLatin1String("power"), Qt::CaseInsensitive))
        return 0xFFFFFFFF;
    if (t.compare(QLatin1String("Full"), Qt::CaseInsensitive) == 0)
        return 100;
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    const auto v = number(t);
    if (!v || *v < 0 || *v > 100)
        return std::nullopt;
    return std::uint32_t(std::lround(*v));
}

// ---- Save-to (capture target) ----
std::optional<std::uint32_t> saveToCode(const QString& text)
{
    const QString t = text.trimmed();
    // Tested before "card", so a text holding both words means the computer. No text maps to
    // kSaveToBoth, so writing it and reading it back yields kSaveToCamera.
    if (t.contains(QLatin1String("RAM"), Qt::CaseInsensitive) || t.contains(QLatin1String("SDRAM"), Qt::CaseInsensitive))
        return kSaveToHost;
    if (t.contains(QLatin1String("card"), Qt::CaseInsensitive))
        return kSaveToCamera;
    return std::nullopt;
}

QString saveToText(std::uint32_t code)
{
    switch (code) {
    case kSaveToHost: return QStringLiteral("Internal RAM");
    case kSaveToCamera:
    case kSaveToBoth: return QStringLiteral("Memory card"); // the computer gets each shot as well
    default: return {};
    }
}

} // namespace

QStringList configNames(std::uint32_t id)
{
    // Names are tried in order; an empty list marks a property libgphoto2 is not asked for.
    switch (id) {
    case kPropIso: return {QStringLiteral("iso"), QStringLiteral("isospeed")};
    case kPropAv: return {QStringLiteral("aperture"), QStringLiteral("f-number")};
    case kPropTv: return {QStringLiteral("shutterspeed"), QStringLiteral("shutterspeed2")};
    case kPropWhiteBalance: return {QStringLiteral("whitebalance")};
    case kPropColorTemperature: return {QStringLiteral("colortemperature")};
    case kPropExposureCompensation: return {QStringLiteral("exposurecompensation")};
    case kPropBatteryLevel: return {QStringLiteral("batterylevel")};
    case kPropDateTime: return {QStringLiteral("datetime")};
    case kPropSaveTo: return {QStringLiteral("capturetarget")};
    default: return {};
    }
}

std::optional<std::uint32_t> codeFromText(std::uint32_t id, const QString& text)
{
    // Date and time have no text conversion here and give nothing.
    switch (id) {
    case kPropIso: return isoCode(text);
    case kPropAv: return apertureCode(text);
    case kPropTv: return shutterCode(text);
    case kPropWhiteBalance: return whiteBalanceCode(text);
    case kPropColorTemperature: return kelvinCode(text);
    case kPropExposureCompensation: return compensationCode(text);
    case kPropBatteryLevel: return batteryCode(text);
    case kPropSaveTo: return saveToCode(text);
    default: return std::nullopt;
    }
}

QString textFromCode(std::uint32_t id, std::uint32_t code)
{
    switch (id) {
    case kPropIso: return isoText(code);
    case kPropAv: return apertureText(code);
    case kPropTv: return shutterText(code);
    case kPropWhiteBalance: return whiteBalanceText(code);
    // kUnknownCode and 0xFFFFFFFF show as empty text.
    case kPropColorTemperature: return code == kUnknownCode || code == 0xFFFFFFFF ? QString() : QString::number(code);
    case kPropExposureCompensation: return compensationText(code);
    case kPropBatteryLevel:
        // Levels above 100, other than 0xFFFFFFFF, show as empty text.
        return code == 0xFFFFFFFF ? QStringLiteral("AC") : code <= 100 ? QString::number(code) + QLatin1Char('%') : QString();
    case kPropSaveTo: return saveToText(code);
    default: return {};
    }
}

std::optional<double> exposureCompensationValue(std::uint32_t code)
{
    // Worked: code 0x0C is 12 eighths, whole 1 and remainder 4, so 1.5; 0xF3 is negative with 13
    // units, giving -1.667. kUnknownCode and any other code above one byte, and remainders other
    // than 0, 3, 4 and 5, give nothing.
    if (code > 0xFF)
        return std::nullopt;
    const bool negative = code >= 0x80;
    const int units = negative ? int(0x100 - code) : int(code);
    const int whole = units / 8;
    double frac = 0;
    switch (units % 8) {
    case 0: frac = 0; break;
    case 3: frac = 1.0 / 3; break;
    case 4: frac = 0.5; break;
    case 5: frac = 2.0 / 3; break;
    default: return std::nullopt;
    }
    const double v = whole + frac;
    return negative ? -v : v;
}

std::optional<double> shutterSeconds(const QString& gphotoText)
{
    QString t = gphotoText.trimmed();
    if (t.compare(QLatin1String("bulb"), Qt::CaseInsensitive) == 0)
        return 0.0;
    // One trailing 's' or '"' is dropped, so "30s", "30\"" and "1/125s" read like "30" and
    // "1/125".
    if (t.endsWith(QLatin1Char('s')) || t.endsWith(QLatin1Char('"')))
        t.chop(1);
    if (t.startsWith(QLatin1String("1/"))) {
        const auto d = number(t.mid(2));
        return d && *d > 0 ? std::optional<double>(1.0 / *d) : std::nullopt;
    }
    const auto v = number(t);
    // Zero or negative times give nothing, so bulb is the only time returned as 0.
    return v && *v > 0 ? v : std::nullopt;
}

} // namespace cam::gphoto_texts
