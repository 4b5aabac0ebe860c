#pragma once
// Texts in the user's language, looked up by (form number, object key) in the
// language database that the configuration database marks as active.
#include <QString>

#include <functional>

class QWidget;

namespace SQLiteTraductor {

// The text of (form, object) in the active language; empty when the key has no row,
// "FALLO!" when the language database cannot answer the query. Nothing is cached:
// a change of the active language shows at the next call (while another program
// holds the configuration database, the language found last time is used). A
// missing or damaged configuration database, no active language or a missing
// language database ends the program after one message that names the file.
QString SQLiteTraductor_GetText(int form, const QString& object);

// The `ruta` of the active language in the given configuration database, with "/"
// as the folder separator; empty when no language is active or the file cannot be read.
QString SQLiteTraductor_GetLangPath(const QString& configDatabase);

// The window of a class name ("TForm13"), or nullptr when there is none.
using ResolverVentana = std::function<QWidget*(const QString& ventana)>;

// Writes the active language's texts into every window of the translation
// table (TraduccionVentanas.h), row after row, through one connection to the
// language database. A key without a row writes an empty text. True when
// every row was written; false when a window or component was missing (those
// rows are skipped) or the language database could not answer (one message;
// the windows keep the texts they had). A missing configuration or language
// database ends the program, as a lookup does.
bool SQLiteTraductor_Traduce_Todo(const ResolverVentana& ventanas);

// The windows the pass without arguments reaches: the program sets them once
// at start (the windows are the main program's); none until then. `despues`
// runs after each such pass, and every window then gets a language change
// event (QEvent::LanguageChange): texts a window chose itself follow the
// language.
void SQLiteTraductor_SetVentanas(ResolverVentana ventanas, std::function<void()> despues = {});
// The pass over the windows set above.
bool SQLiteTraductor_Traduce_Todo();

// The same from a given language database.
bool Traduce_Desde(const QString& languageDatabase, const ResolverVentana& ventanas);

} // namespace SQLiteTraductor
