#pragma once
#include <QString>

#include <ostream>
#include <vector>

namespace testing_support {

// The settings database as the build makes it, beside the test programs.
QString builtConfigDatabase();
// Copies that database to where an installation puts it ($XDG_CONFIG_HOME/QX64/QXConfig.db,
// replacing an earlier copy) and returns the copy's path; empty when the copy failed.
QString installFreshConfig();

// One row of the settings database's language table.
struct Idioma {
    QString id;
    QString idioma;
    QString activo;
    bool operator==(const Idioma&) const = default;
};
void PrintTo(const Idioma& i, std::ostream* os);

// Every row of the language table of the settings database at `config`, in table order.
std::vector<Idioma> languageRows(const QString& config);

} // namespace testing_support
