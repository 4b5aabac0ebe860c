#pragma once
// Whether a folder tells capital letters from small ones in file names:
// FAT, exFAT and some network shares find "IMG_1.JPG" under "img_1.jpg".
#include <QString>

namespace plat {

// Tried with one of our short-lived temporary files; false when the folder
// cannot be written to.
bool ignoresLetterCase(const QString& folder);

} // namespace plat
