#include "services/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace qt_translation {
namespace {

// The translator of the language in use, owned by the application.
QPointer<QTranslator>& installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

bool useLanguage(const QString& code, const QString& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QTranslator* before = installed().data()) {
        QCoreApplication::removeTranslator(before);
        delete before;
    }
    const QLocale locale(code.trimmed().toLower());
    const bool english = locale.language() == QLocale::English;
    // Dates, times and sizes that the program and Qt write follow the language too.
    QLocale::setDefault(locale);
    auto* translator = new QTranslator(app);
    // "qt" gathers the translations of every Qt module, qtbase's dialogs among them.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)) {
        delete translator;
        return english;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

} // namespace qt_translation
