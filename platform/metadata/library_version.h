#pragma once
// The version of the metadata library in use, for the program's credits.
#include <QString>

namespace meta {

// "0.27.6", say.
QString libraryVersion();

} // namespace meta
