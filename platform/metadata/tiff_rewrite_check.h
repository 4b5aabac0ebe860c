#pragma once
// Whether a TIFF can be decoded and saved again with Qt without losing part
// of it: Qt keeps one page, grey, RGB or palette colours, at most one alpha
// channel, and samples no deeper than the format it decodes them into.
#include <QString>

namespace meta {

// False for a TIFF with several pages, CMYK or Lab colours, extra channels
// or samples deeper than Qt decodes; true otherwise (also for other formats,
// and for a TIFF whose layout tags cannot be read: it fails on its own).
bool tiffSurvivesRewrite(const QString& path);

} // namespace meta
