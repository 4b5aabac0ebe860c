#include "platform/metadata/internal/library_words.h"

#include <QStringList>

#include <exiv2/exiv2.hpp>

#include <libintl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace meta {
namespace internal {
namespace {

constexpr quint32 kMagic = 0x950412de;

struct Words {
    QString language = QStringLiteral("en");
    QHash<QByteArray, QString> translations; // empty: English
};

std::mutex& wordsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<const Words>& currentWords()
{
    static auto* words = new std::shared_ptr<const Words>(std::make_shared<Words>());
    return *words;
}

std::shared_ptr<const Words> words()
{
    const std::lock_guard<std::mutex> guard(wordsMutex());
    return currentWords();
}

quint32 word(const QByteArray& bytes, qint64 at, bool swapped)
{
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    if (swapped)
        value = ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
    return value;
}

} // namespace

void libraryWordsInEnglish()
{
    // The library binds its message domain on its first lookup (to the
    // catalogues of the system it is installed in, which answer in the
    // environment's language); after that, the domain is bound to a place
    // that holds no catalogue (/dev/null is no folder), so that the library
    // always answers with its English.
    Exiv2::exvGettext("");
    bindtextdomain("exiv2", "/dev/null");
}

std::optional<QHash<QByteArray, QString>> readMessageCatalogue(const QByteArray& bytes)
{
    const qint64 size = bytes.size();
    if (size < 20)
        return std::nullopt;
    bool swapped = false;
    if (word(bytes, 0, false) != kMagic) {
        if (word(bytes, 0, true) != kMagic)
            return std::nullopt;
        swapped = true;
    }
    const qint64 count = word(bytes, 8, swapped);
    const qint64 originals = word(bytes, 12, swapped);
    const qint64 translations = word(bytes, 16, swapped);
    if (count > size / 8 || originals + count * 8 > size || translations + count * 8 > size)
        return std::nullopt;
    // The text an entry of a table points at; nothing when it lies outside the file.
    const auto text = [&](qint64 table, qint64 n) -> std::optional<QByteArray> {
        const qint64 length = word(bytes, table + n * 8, swapped);
        const qint64 offset = word(bytes, table + n * 8 + 4, swapped);
        if (offset > size || length > size - offset)
            return std::nullopt;
        return bytes.mid(offset, length);
    };
    QHash<QByteArray, QString> out;
    out.reserve(count);
    for (qint64 n = 0; n < count; ++n) {
        const std::optional<QByteArray> original = text(originals, n);
        const std::optional<QByteArray> translated = text(translations, n);
        if (!original || !translated)
            return std::nullopt;
        if (original->isEmpty() || translated->isEmpty())
            continue; // the header; and texts left untranslated
        // Plural forms: the singular of each.
        const QByteArray key = original->left(original->indexOf('\0') >= 0 ? original->indexOf('\0') : original->size());
        const QByteArray value = translated->left(translated->indexOf('\0') >= 0 ? translated->indexOf('\0') : translated->size());
        out.insert(key, QString::fromUtf8(value));
    }
    return out;
}

QString inChosenLanguage(const QString& text)
{
    const std::shared_ptr<const Words> chosen = words();
    if (chosen->translations.isEmpty() || text.isEmpty())
        return text;
    const auto whole = chosen->translations.constFind(text.toUtf8());
    if (whole != chosen->translations.constEnd())
        return *whole;
    // A list of explanations (the flags of a bit field).
    const QString separator = QStringLiteral(", ");
    if (!text.contains(separator))
        return text;
    QStringList parts = text.split(separator);
    for (QString& part : parts) {
        const auto found = chosen->translations.constFind(part.toUtf8());
        if (found != chosen->translations.constEnd())
            part = *found;
    }
    return parts.join(separator);
}

void setChosenWords(const QString& language, QHash<QByteArray, QString> translations)
{
    auto chosen = std::make_shared<Words>();
    chosen->language = language;
    chosen->translations = std::move(translations);
    const std::lock_guard<std::mutex> guard(wordsMutex());
    currentWords() = std::move(chosen);
}

QString chosenLanguage() { return words()->language; }

} // namespace internal
} // namespace meta
