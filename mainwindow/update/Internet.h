#pragma once
// Whether the machine is online, and plain reads of a web address.
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Internet {

// True when the system says the machine is online (see ProcesosImagen).
bool CheckeaConexion();

// Reads a web address as text; `hecho` gets the body, or "FALLO" when it
// cannot be read (unreachable, an HTTP error, silent for too long). Bounded
// like the server posts; nothing is called when `contexto` goes first.
void urlToChar(const QUrl& url, QObject* contexto, std::function<void(const QString&)> hecho);
// Reads the change log of an address and drops it (the agent of its era).
void Lee_CHANGELOG(const QUrl& url, QObject* contexto);
// Reads a version number (at most four characters) from an address; `hecho`
// gets it (0 when unreadable) and whether it is greater than `versionPrograma`.
void Valida_Version(const QUrl& url, const QString& versionPrograma, QObject* contexto,
                    std::function<void(int version, bool mayor)> hecho);

inline constexpr const char* kAgenteChangelog = "Mozilla/4.0 (compatible) Poison";

} // namespace Internet
