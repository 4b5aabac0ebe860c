#pragma once
// Whether a TIFF can be decoded and saved again with Qt without losing part
// of it: Qt keeps one page, grey, RGB or palette colours, at most one alpha
// channel, and samples no deeper than the format it decodes them into.
#include <QString>

namespace plat {

// False for a TIFF with several pages, CMYK or Lab colours, extra channels
// or samples deeper than Qt decodes; true otherwise (also for other formats).
bool tiffSurvivesRewrite(const QString& path);

} // namespace plat
