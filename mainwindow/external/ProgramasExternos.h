#pragma once
// Handing photos, folders and web pages to other programs: the desktop's
// handler (xdg-open) and Photoshop. Every path goes as one argument, never
// through a shell, so blanks and quotes in names are harmless.
#include <QString>
#include <QUrl>

namespace ProgramasExternos {

// The maker's web site; pages are paths below it ("/blog", "/foro").
inline constexpr const char* kWebOrvinta = "https://www.orvinta.net";
QUrl Web(const QString& pagina = QString());

// A file or folder opened by the program the desktop associates with it.
bool AbreConEscritorio(const QString& ruta);
// A web page in the default browser.
bool AbreWeb(const QUrl& url);
// A photo in Photoshop; false when Photoshop is not installed.
bool AbreConPhotoshop(const QString& foto);

} // namespace ProgramasExternos
