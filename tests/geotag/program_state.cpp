// The program-wide state of the geotagging tests: their windows, the tool
// windows they work with, and what the map engine recorded.
#include "geotag/maps/Geocoder.h"
#include "geotag/maps/MapEngine.h"
#include "tests/geotag/geotag_windows_state.h"
#include "tests/tools/tool_windows_state.h"

namespace {

// The engine lives as long as the program: the script errors and requests
// it saw in one test's pages, and the geocoder's stand-in places and the
// queries it was asked, would count in the next test.
bool listMapEngine()
{
    return testing_support::listProgramState({QStringLiteral("the map engine's records"),
                                              [] { return maps::MapEngine::started(); },
                                              [] {
                                                  maps::MapEngine& engine = maps::MapEngine::instance();
                                                  engine.clearRecords();
                                                  engine.geocoder().clearQueries();
                                                  engine.geocoder().clearStub();
                                              },
                                              false});
}

const bool listed = testing_support::listToolWindows() && testing_support::listGeotagWindows() && listMapEngine();

} // namespace
