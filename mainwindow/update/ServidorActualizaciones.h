#pragma once
// Where the update exchange goes: the maker's server, or the one named by the
// environment variable ORVINTA_UPDATE_URL (for example http://127.0.0.1:8123/,
// as tests and scripts do). Scripts live under "qxphp/" of that address and
// installers under "Software/QX64/".
#include <QString>
#include <QUrl>

namespace ServidorActualizaciones {

// The maker's own address, used when ORVINTA_UPDATE_URL is not set.
inline constexpr const char* kHostPorDefecto = "https://www.orvinta.net/";
inline constexpr const char* kVariableEntorno = "ORVINTA_UPDATE_URL";

// The update host, ending in "/". Read at every call. Invalid (empty) when
// ORVINTA_UPDATE_URL is set to something that is not an http(s) address: no
// request is sent then, rather than to a server the user did not mean.
QUrl Host();
// URL_Base_Servidor: the host and "qxphp/"; a script's address follows it.
QUrl URL_Base_Servidor();
QUrl Script(const QString& name);
// URL_Base_Actualizador: the host and "Software/QX64/".
QUrl URL_Base_Actualizador();
// The installer of a version (130 -> .../Software/QX64/130/Setup_QX64_1.3.0.exe).
QUrl Direccion_Instalador(int version);
// Its file name (130 -> "Setup_QX64_1.3.0.exe").
QString Nombre_Instalador(int version);

// Whether what comes from this address may be run: HTTPS, or HTTP served by
// this machine itself (loopback addresses and "localhost").
bool OrigenSeguro(const QUrl& url);
bool EsLoopback(const QUrl& url);

} // namespace ServidorActualizaciones
