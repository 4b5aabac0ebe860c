#pragma once
// Texts in the user's language, looked up by (form number, object key) in the
// language database that the configuration database marks as active.
#include <QString>

namespace SQLiteTraductor {

// The text of (form, object) in the active language; empty when the key has no row,
// "FALLO!" when the language database cannot answer the query. Nothing is cached:
// a change of the active language shows at the next call. A missing or damaged
// configuration database, no active language or a missing language database
// ends the program after one message that names the file.
QString SQLiteTraductor_GetText(int form, const QString& object);

// The `ruta` of the active language in the given configuration database, with "/"
// as the folder separator; empty when no language is active or the file cannot be read.
QString SQLiteTraductor_GetLangPath(const QString& configDatabase);

} // namespace SQLiteTraductor
