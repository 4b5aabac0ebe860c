#pragma once
// The metadata library's words in the language chosen (text_language.h): the
// library explains codes in English, and its message catalogue for the
// language turns them into that language's words here.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace meta::internal {

// Sets the library up to explain codes in English whatever the environment
// says; from the engine's first use of the library, once.
void libraryWordsInEnglish();

// `text` as the library wrote it, in the language chosen: the whole text
// when the catalogue has it, else each part of a list ("a, b") it has;
// anything else unchanged.
QString inChosenLanguage(const QString& text);

// The words `inChosenLanguage` gives from now on: a language ("es") and its
// translations of the library's English (none for English).
void setChosenWords(const QString& language, QHash<QByteArray, QString> translations);
QString chosenLanguage();

// The translations of a GNU message catalogue (a .mo file): original text
// (UTF-8) -> translation. Nothing for bytes that are no catalogue, or point
// outside themselves.
std::optional<QHash<QByteArray, QString>> readMessageCatalogue(const QByteArray& bytes);

} // namespace meta::internal
