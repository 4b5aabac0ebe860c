/*
 * Turns metadata bytes into QString. decodeLegacyText checks for strict UTF-8 and otherwise falls
 * back to a byte-by-byte Windows-1252 mapping, so each byte becomes exactly one character.
 * fromUtf16 reads byte pairs, letting a byte-order mark override the given order.
 * withoutTrailingNuls strips padding.
 */
#include "platform/metadata/internal/text_codec.h"

#include <QStringDecoder>

namespace meta::internal {
namespace {

// 0x80-0x9F of Windows-1252; 0 marks the unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless, so a multibyte sequence cut off at the end counts as an error instead of being
    // held back; the decoded text is thrown away and only hasError matters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QString fromCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Bytes with a table entry take it; every other byte, including the unassigned ones marked
        // 0, keeps its own value, so 0xE9 becomes U+00E9.
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            text.append(QChar(kCp1252High[b - 0x80]));
        else
            text.append(QChar(b));
    }
    return text;
}

QString decodeLegacyText(const QByteArray& bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromCp1252(bytes);
}

QString fromUtf16(const QByteArray& bytes, bool littleEndian)
{
    qsizetype start = 0;
    if (bytes.size() >= 2) {
        const uchar a = uchar(bytes[0]), b = uchar(bytes[1]);
        if (a == 0xFF && b == 0xFE) {
            littleEndian = true;
            start = 2;
        } else if (a == 0xFE && b == 0xFF) {
            littleEndian = false;
            start = 2;
        }
    }
    QString text;
    // An odd last byte is dropped: five bytes without a mark give two characters, from bytes 0-1
    // and 2-3.
    for (qsizetype i = start; i + 1 < bytes.size(); i += 2) {
        const uchar lo = uchar(bytes[littleEndian ? i : i + 1]);
        const uchar hi = uchar(bytes[littleEndian ? i + 1 : i]);
        text.append(QChar(char16_t(hi << 8 | lo)));
    }
    // Only trailing U+0000 characters from NUL padding go; ones inside the text stay.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QByteArray withoutTrailingNuls(QByteArray bytes)
{
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes;
}

} // namespace meta::internal
