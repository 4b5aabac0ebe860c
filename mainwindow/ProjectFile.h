#pragma once
// What the main window needs to know about a project file before it lets the
// file replace the working catalogue, and the naming rule of saved projects.
#include <QString>

// Name a project is saved under: ".qxp" is appended unless the name already
// ends in that extension in any letter case ("shoot" -> "shoot.qxp",
// "shoot.QxP" stays, "shoot.jpg" -> "shoot.jpg.qxp").
QString ConExtensionQxp(const QString& name);

// The folder a catalogue path lies in ("/a/b/p.jpg" -> "/a/b"); empty for a
// path without a folder.
QString CarpetaDeFoto(const QString& photoPath);

struct ProjectFileInfo {
    bool valid = false;  // an undamaged catalogue with the three tables
    QString problem;     // why it is not, for the debug log
    QString firstPath;   // Path_Imagen of the lowest Id; empty for no rows
    qint64 rows = 0;     // rows of IndiceFicheros
};

// Reads a project file without changing it (opened read-only): an integrity
// check, the tables and columns the program uses, the first photo and the row
// count. Any file that is not such a catalogue (empty, truncated, another
// format) comes back with valid false.
ProjectFileInfo ReadProjectFile(const QString& path);
