#pragma once
// Brings the map engine up to date with the user's settings (tile sources,
// geocoder, offline switch) and language before a map page is shown.
class ToolHost;

namespace maps {

void applySettings(ToolHost& host);

} // namespace maps
