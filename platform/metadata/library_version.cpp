/*
 * Reports the version string of the Exiv2 library linked in.
 */
#include "platform/metadata/library_version.h"

#include <exiv2/exiv2.hpp>

namespace meta {

QString libraryVersion() { return QString::fromLatin1(Exiv2::versionString().c_str()); }

} // namespace meta
