#pragma once
// The camera layer qxcam works with, chosen once from the environment
// variable QXCAM_CAMERA (the command line stays the three arguments the main
// program gives):
//   sim:DIR   the simulated camera driven from the folder DIR (SimDriver.h)
//   gphoto2   real cameras through libgphoto2; also when the variable is unset
#include "qxcam/camera/CameraSdk.h"

#include <QString>

#include <memory>

namespace cam {

// The layer in use, made on first use.
CameraSdk& sdk();
// Installs a layer (tests); nullptr makes the next sdk() choose from the environment again.
void setSdk(std::unique_ptr<CameraSdk> layer);

// The layer a QXCAM_CAMERA value asks for; the libgphoto2 one, with a
// complaint in *problem, for a value we do not know.
std::unique_ptr<CameraSdk> makeCameraLayer(const QString& choice, QString* problem = nullptr);
// What was wrong with QXCAM_CAMERA when the layer was chosen (empty when nothing).
QString choiceProblem();

} // namespace cam
