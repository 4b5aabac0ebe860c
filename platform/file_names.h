#pragma once
// File names are bytes. Qt turns them into text with the locale's encoding
// (UTF-8 here) and back; a name that is not valid UTF-8 (old cameras, ZIP
// archives made on Windows) does not survive the trip: Qt's folder listings
// leave such a file out without a word, and a path decoded from it names no
// file. These helpers find such names so that the program can say so.
#include <QByteArray>
#include <QList>
#include <QString>

namespace plat {

// Whether the name comes back as the same bytes from Qt's text.
bool nameRoundTrips(const QByteArray& name);

// The name for people: its text where it is valid UTF-8, every other byte
// written as \xHH ("a\xFF\xFE.jpg").
QString displayName(const QByteArray& name);

// Files directly in folder whose names do not round-trip, sorted.
QList<QByteArray> filesWithUnreadableNames(const QString& folder);

// This program's command line (without the program) as the system passed it;
// empty when it cannot be read.
QList<QByteArray> rawArguments();

} // namespace plat
