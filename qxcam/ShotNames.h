#pragma once
// Clock texts and the names shots are saved under: the capture folder, a
// prefix made from the camera's clock for the chosen naming mode, "-" and the
// camera's own file name.
#include "qxcam/camera/CameraSdk.h"

#include <QByteArray>
#include <QString>

namespace nombres {

// The naming modes of the command line, and the window's display mode.
inline constexpr const char* kModoHoraFecha = "FileTime-FileDate-FileName";
inline constexpr const char* kModoFechaHora = "FileDate-FileTime-FileName";
inline constexpr const char* kModoPantalla = "FileDateTime_Camara";

// The clock as text for one of the three modes ("14.5.3 2-1-2018",
// "2-1-2018 14.5.3", "2/1/2018 14:5:3"); empty for any other mode.
QString clockText(const cam::CameraTime& clock, const QString& mode);

// Whether a mode names files. The display mode does not: its "/" would make
// folders of a file name.
bool isNamingMode(const QString& mode);

// The camera's name for a shot reduced to a plain file name: whatever a
// camera sends ("../x.JPG", "a/b.JPG", "a\\b.JPG"), the shot stays in the
// capture folder. A name with nothing left becomes "captura".
QString cameraBaseName(const QByteArray& cameraName);

// folder + prefix + "-" + baseName; a folder given without its final "/" gets one.
QString shotPath(const QString& folder, const QString& prefix, const QString& baseName);

} // namespace nombres
