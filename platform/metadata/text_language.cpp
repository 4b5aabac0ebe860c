#include "platform/metadata/text_language.h"

#include "platform/metadata/internal/library_words.h"
#include "platform/metadata/internal/session.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QLocale>

namespace meta {
namespace {

// A message catalogue is a few hundred kilobytes; anything far larger is not one.
constexpr qint64 kLargestCatalogue = 16 * 1024 * 1024;

// "ES", "es", "es_ES", "es-ES": the language in lower case, the territory in upper.
QLocale localeOf(const QString& code)
{
    const QString trimmed = code.trimmed();
    const QString language = trimmed.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    const QString territory = trimmed.mid(language.size() + 1).toUpper();
    return QLocale(territory.isEmpty() ? language : language + QLatin1Char('_') + territory);
}

} // namespace

bool setTextLanguage(const QString& code, const QString& localeFolder)
{
    {
        // The library's own words stay English, whatever bound them since.
        const internal::Session exiv2;
        internal::libraryWordsInEnglish();
    }
    const QLocale locale = localeOf(code);
    if (locale.language() == QLocale::English) {
        internal::setChosenWords(QStringLiteral("en"), {});
        return true;
    }
    if (locale.language() != QLocale::C) {
        const QDir folder(localeFolder.isEmpty() ? QStringLiteral("/usr/share/locale") : localeFolder);
        // "es_ES" first, then "es".
        const QString language = locale.name().section(QLatin1Char('_'), 0, 0);
        for (const QString& tried : {locale.name(), language}) {
            const plat::FileBytes file =
                plat::readRegularFile(folder.filePath(tried + QStringLiteral("/LC_MESSAGES/exiv2.mo")), kLargestCatalogue);
            if (!file.ok())
                continue;
            if (std::optional<QHash<QByteArray, QString>> catalogue = internal::readMessageCatalogue(file.bytes)) {
                internal::setChosenWords(language, std::move(*catalogue));
                return true;
            }
        }
    }
    internal::setChosenWords(QStringLiteral("en"), {});
    return false;
}

QString textLanguage() { return internal::chosenLanguage(); }

} // namespace meta
