#pragma once
#include <QString>

namespace testing_support {

// The settings database as the build makes it, beside the test programs.
QString builtConfigDatabase();
// Copies that database to where an installation puts it ($XDG_CONFIG_HOME/QX64/QXConfig.db,
// replacing an earlier copy) and returns the copy's path; empty when the copy failed.
QString installFreshConfig();

} // namespace testing_support
