/*
 * Reads single EXIF values out of Exiv2's data without trusting its conversions for odd types.
 * ratioAt is the base of the numeric path: it hands out any rational or integer component as a
 * numerator and denominator, which numberAt, integerAt and sizeFromExif then check and convert.
 * Texts take one route shared by exifText and displayValue: comment tags through decodeComment and
 * its 8-byte character-set prefix, the XP tags as UTF-16 little-endian, ASCII through the legacy
 * decoder. displayValue leaves every other value to Exiv2's own printing.
 */
#include "platform/metadata/internal/exif_values.h"

#include "platform/metadata/internal/library_words.h"
#include "platform/metadata/internal/text_codec.h"

#include <QStringDecoder>

#include <climits>
#include <cstring>
#include <sstream>

namespace meta::internal {
namespace {

// Tags holding a comment after an 8-byte character-set prefix.
bool isCommentTag(const std::string& key)
{
    return key == "Exif.Photo.UserComment" || key == "Exif.GPSInfo.GPSProcessingMethod"
           || key == "Exif.GPSInfo.GPSAreaInformation";
}

// The Windows Explorer tags: UTF-16LE in a BYTE array.
bool isXpTag(const std::string& key)
{
    return key == "Exif.Image.XPTitle" || key == "Exif.Image.XPComment" || key == "Exif.Image.XPAuthor"
           || key == "Exif.Image.XPKeywords" || key == "Exif.Image.XPSubject";
}

// Shorter than 8 bytes there can be no prefix, so the whole value is decoded as legacy text.
QString decodeComment(const QByteArray& bytes, Exiv2::ByteOrder order)
{
    if (bytes.size() < 8)
        return decodeLegacyText(withoutTrailingNuls(bytes)).trimmed();
    const QByteArray prefix = bytes.left(8);
    const QByteArray body = bytes.mid(8);
    QString text;
    if (prefix == QByteArray("UNICODE\0", 8)) {
        // A UNICODE body follows the file's byte order: little-endian unless the block is
        // big-endian.
        text = fromUtf16(body, order != Exiv2::bigEndian);
    } else if (prefix == QByteArray("JIS\0\0\0\0\0", 8)) {
        // When Qt has no Shift_JIS decoder, or decoding reports an error, the body falls back to
        // the legacy decoder.
        QStringDecoder jis("Shift_JIS", QStringDecoder::Flag::Stateless);
        text = jis.isValid() ? QString(jis(withoutTrailingNuls(body))) : decodeLegacyText(withoutTrailingNuls(body));
        if (jis.isValid() && jis.hasError())
            text = decodeLegacyText(withoutTrailingNuls(body));
    } else {
        // "ASCII\0\0\0", the undefined all-zero prefix, or none at all.
        text = decodeLegacyText(withoutTrailingNuls(body));
    }
    return text.trimmed();
}

} // namespace

const Exiv2::Exifdatum* findExif(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

std::optional<Ratio> ratioAt(const Exiv2::Exifdatum& datum, long n)
{
    // n is checked against the datum's count before any access.
    if (n < 0 || n >= datum.count())
        return std::nullopt;
    const Exiv2::Value& value = datum.value();
    switch (value.typeId()) {
    case Exiv2::unsignedRational: {
        // The cast is checked as well as the type id, and n is checked against the vector itself,
        // so a value whose class or length disagrees with its count gives nothing.
        const auto* typed = dynamic_cast<const Exiv2::URationalValue*>(&value);
        if (!typed || std::size_t(n) >= typed->value_.size())
            return std::nullopt;
        // Both unsigned and signed 32-bit parts fit a qint64 exactly.
        return Ratio{qint64(typed->value_[n].first), qint64(typed->value_[n].second)};
    }
    case Exiv2::signedRational: {
        const auto* typed = dynamic_cast<const Exiv2::RationalValue*>(&value);
        if (!typed || std::size_t(n) >= typed->value_.size())
            return std::nullopt;
        return Ratio{qint64(typed->value_[n].first), qint64(typed->value_[n].second)};
    }
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
        // Integer types come back over 1, so integerAt accepts them.
        return Ratio{qint64(value.toLong(n)), 1};
    default:
        return std::nullopt;
    }
}

std::optional<double> numberAt(const Exiv2::Exifdatum& datum, long n)
{
    const std::optional<Ratio> ratio = ratioAt(datum, n);
    if (!ratio || ratio->denominator == 0)
        return std::nullopt;
    return double(ratio->numerator) / double(ratio->denominator);
}

std::optional<qint64> integerAt(const Exiv2::Exifdatum& datum, long n)
{
    const std::optional<Ratio> ratio = ratioAt(datum, n);
    // Only a denominator of exactly 1 counts: a rational 8000/1 gives 8000, while 8000/2 gives
    // nothing.
    if (!ratio || ratio->denominator != 1)
        return std::nullopt;
    return ratio->numerator;
}

std::optional<QSize> sizeFromExif(const Exiv2::ExifData& exif, const char* widthKey, const char* heightKey)
{
    const Exiv2::Exifdatum* w = findExif(exif, widthKey);
    const Exiv2::Exifdatum* h = findExif(exif, heightKey);
    const std::optional<qint64> width = w ? integerAt(*w) : std::nullopt;
    const std::optional<qint64> height = h ? integerAt(*h) : std::nullopt;
    // Both dimensions must be positive and must fit an int.
    if (!width || !height || *width <= 0 || *height <= 0 || *width > INT_MAX || *height > INT_MAX)
        return std::nullopt;
    return QSize(int(*width), int(*height));
}

QByteArray rawBytes(const Exiv2::Exifdatum& datum)
{
    const long size = datum.size();
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    // The byte order passed matters only for values whose elements are wider than a byte.
    datum.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

QString exifText(const Exiv2::ExifData& exif, const char* key, Exiv2::ByteOrder order)
{
    const Exiv2::Exifdatum* datum = findExif(exif, key);
    if (!datum)
        return {};
    const std::string name = datum->key();
    if (isCommentTag(name))
        return decodeComment(rawBytes(*datum), order);
    if (isXpTag(name))
        return fromUtf16(rawBytes(*datum), true).trimmed();
    // Unlike displayValue, this decodes UNDEFINED values as text whatever their length.
    if (datum->typeId() == Exiv2::asciiString || datum->typeId() == Exiv2::undefined)
        return decodeLegacyText(withoutTrailingNuls(rawBytes(*datum))).trimmed();
    return QString::fromStdString(datum->toString()).trimmed();
}

QString displayValue(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    const std::string name = datum.key();
    if (isCommentTag(name))
        return decodeComment(rawBytes(datum), order);
    if (isXpTag(name))
        return fromUtf16(rawBytes(datum), true).trimmed();
    if (datum.typeId() == Exiv2::asciiString)
        return decodeLegacyText(withoutTrailingNuls(rawBytes(datum))).trimmed();
    // A long undefined or byte block is shown by its size only: 1200 bytes of UNDEFINED reads
    // "(1200 bytes)", while 64 bytes or fewer go on to Exiv2's printing.
    constexpr long kLongestShownBlock = 64;
    if ((datum.typeId() == Exiv2::undefined || datum.typeId() == Exiv2::unsignedByte || datum.typeId() == Exiv2::signedByte)
        && datum.size() > kLongestShownBlock)
        return QStringLiteral("(%1 bytes)").arg(datum.size());
    std::ostringstream out;
    // The classic locale keeps Exiv2's numbers with a decimal point whatever the user's locale.
    out.imbue(std::locale::classic());
    // Passing the whole ExifData lets Exiv2 interpret a value that depends on other tags.
    datum.write(out, &exif);
    // The library explains codes in English; in the language chosen where it can.
    return inChosenLanguage(QString::fromStdString(out.str()).trimmed());
}

} // namespace meta::internal
