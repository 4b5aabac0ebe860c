#pragma once
// Small stateless helpers on paths, colours, sizes, files and other programs.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace ProcesosImagen {

// The main window tells where its portable flag lives; until then the flag is false.
void SetModoPortableSource(std::function<bool()> source);

// Data folder ($XDG_CONFIG_HOME/QX64/, or the program's folder in portable mode), ending in "/".
QString Dame_ExePath();
// The program's private temporary folder $TMPDIR/orvinta-<uid>/, created with mode 0700.
// A folder of that name owned by someone else, or a link, is never used: a fresh
// private one beside it is made instead. Empty when no private folder can be made.
QString GetWinTemp();
// Joins a folder and a name with exactly one "/" between them.
QString JoinPath(const QString& folder, const QString& name);

std::wstring AnsiTowchar_t(const QString& text);

// "#RRGGBB" or "RRGGBB" to a colour; anything else gives black.
QColor HexToColor(const QString& text);
// A colour to "rrggbb" (lower case, no "#").
QString ColorToHex(const QColor& color);

// A byte count as "1.50 MB\n" (two decimals, unit Bytes/KB/MB/GB/TB, a line break).
QString Transforma_bytes(qint64 bytes);
// File size in bytes; 0 when the file cannot be read.
qint64 Get_SIZE(const QString& path);
// True when the file cannot be used for writing now: missing, read-only, or
// held open for writing by another program.
bool IsOpened(const QString& path);
bool dirExists(const QString& path);
// "120" -> "1.2.0"; characters past the third are ignored, a shorter text gives what it has ("12" -> "1.2").
QString Dame_Version_Formateada(const QString& version);
// True when every character is a decimal digit (also for the empty text).
bool Busca_Letras(const QString& text);
// True when the text holds no blank.
bool Busca_Espacios(const QString& text);
// Starts a program with its arguments as given (no shell, so blanks in paths are
// safe). With wait, waits at most waitMs and ends a program that runs longer (false).
bool EjecutaApp(const QString& program, const QStringList& arguments, bool wait, int waitMs = 60000);
bool IsPhotoshopInstalled();
QString GetPhotoshopPath();

QString Dame_QXFileListRnd();
QString Dame_QXCacheList(const QString& folderCaption);
QString Formatea_Path_Entrada(const QString& path);
QString Formatea_Path_Salida(const QString& text);
bool CreaDirectorio(const QString& path);
QString EliminaExtensionFichero(const QString& name);
// Whether the machine is online (the system's network state). Tests and
// scripts replace the check; an empty function restores the system's.
bool CheckeaConexion();
void SetConexionSource(std::function<bool()> source);
void printsize(qint64 bytes);

} // namespace ProcesosImagen
