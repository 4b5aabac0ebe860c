#pragma once
// Qt's own windows and texts (the colour picker, the file dialogs, the print
// preview, the standard buttons of a system message box, key names) in the
// program's language: Qt's translations for the active language are
// installed in the application, in place of those of the language before.
// Qt's own texts are English; a language whose translations are not
// installed leaves them in English, and the program goes on. The language's
// locale becomes the default one (QLocale()), so that dates and times are
// written as that language writes them ("13/12/26" in Spanish, never "13 Dec
// 2026"). Called on the interface thread at a change of language.
#include <QString>

namespace qt_translation {

// `code`: the language's code as its language database gives it ("ES",
// "EN"). `folder`: where Qt's translations are; empty for Qt's own folder
// (QLibraryInfo::TranslationsPath). True when Qt's texts are now in that
// language: its translations were installed, or the language is English.
bool useLanguage(const QString& code, const QString& folder = {});

} // namespace qt_translation
