#pragma once
// Versions of the imaging libraries the program runs on, for its credits.
#include <QString>

namespace plat {

QString qtVersion();      // of the Qt libraries loaded, "6.4.2"
QString librawVersion();  // "0.21.1-Release"
QString jpegTurboVersion(); // the version built against, "2.1.5"

} // namespace plat
