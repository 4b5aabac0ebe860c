#pragma once
// The language of the words the engine gives in its values: how a code is
// explained ("Multi-segment", "Unknown", "top, left" for a metering mode, a
// light source, an orientation). They are the metadata library's own words,
// in English unless the library's message catalogue for the language is on
// the system (Debian ships the Spanish one, among others, as
// /usr/share/locale/es/LC_MESSAGES/exiv2.mo); the environment's language
// never decides them.
#include <QString>

namespace meta {

// Makes `code` ("ES", "EN", "es_ES") the language of those words. True when
// they now come in that language: its catalogue was read from `localeFolder`
// (the system's when empty), or the language is English, which needs none.
// False leaves them in English. Safe on any thread.
bool setTextLanguage(const QString& code, const QString& localeFolder = {});

// The language set last ("en" until a language is set).
QString textLanguage();

} // namespace meta
