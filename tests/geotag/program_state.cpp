// The program-wide state of the geotagging tests: their windows and the tool
// windows they work with.
#include "tests/geotag/geotag_windows_state.h"
#include "tests/tools/tool_windows_state.h"

namespace {
const bool listed = testing_support::listToolWindows() && testing_support::listGeotagWindows();
} // namespace
