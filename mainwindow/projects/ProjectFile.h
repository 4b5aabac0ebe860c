#pragma once
// The naming rule of saved projects and the folder of a catalogued photo.
// What a project file holds is read by CatalogueService::readProjectFile.
#include <QString>

// Name a project is saved under: ".qxp" is appended unless the name already
// ends in that extension in any letter case ("shoot" -> "shoot.qxp",
// "shoot.QxP" stays, "shoot.jpg" -> "shoot.jpg.qxp").
QString ConExtensionQxp(const QString& name);

// The folder a catalogue path lies in ("/a/b/p.jpg" -> "/a/b"); empty for a
// path without a folder.
QString CarpetaDeFoto(const QString& photoPath);
