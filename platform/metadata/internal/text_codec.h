#pragma once
// Turning the bytes of metadata texts into QString without ever losing a
// byte: valid UTF-8 is read as UTF-8, anything else as Windows-1252 (the
// 8-bit code page older programs wrote), so no replacement character is made.
#include <QByteArray>
#include <QString>

namespace meta::internal {

bool isValidUtf8(const QByteArray& bytes);

// Windows-1252, with the five unassigned bytes kept as the C1 controls of the
// same value (as Latin-1 reads them), so every byte maps to one character.
QString fromCp1252(const QByteArray& bytes);

// UTF-8 when valid, Windows-1252 otherwise.
QString decodeLegacyText(const QByteArray& bytes);

// UTF-16 in the given byte order; a leading byte-order mark wins over it.
QString fromUtf16(const QByteArray& bytes, bool littleEndian);

// Drops trailing NUL bytes (fixed-size EXIF fields are padded with them).
QByteArray withoutTrailingNuls(QByteArray bytes);

} // namespace meta::internal
