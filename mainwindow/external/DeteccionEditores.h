#pragma once
// Looks for image editors among the desktop's application entries (the
// ".desktop" files of the XDG application folders), as the editors window
// would list them.
#include <QString>
#include <QStringList>

namespace DeteccionEditores {

struct Resultado {
    bool ok = false;     // every folder was read to its end
    QStringList lineas;  // each entry's path; after Photoshop or GIMP a line saying so and its command
};

// The XDG application folders, the user's first.
QStringList CarpetasAplicaciones();
// Lists every entry of `carpetas` (and their subfolders). False when no folder
// can be read, or at the first entry that cannot be read (what was found so
// far is kept).
Resultado EnumInstalledSoftware(const QStringList& carpetas = CarpetasAplicaciones());

} // namespace DeteccionEditores
