#pragma once
// The geotagging windows' globals, for the fresh start of every test (see
// tests/support/fresh_state.h) of each program that links them.
#include "geotag/deletegps/Form35_BorrarGPS.h"
#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/gpx/Form27_GPX.h"
#include "geotag/gpx/Form34_AplicarGPX.h"
#include "geotag/multi/Form28_GPSMultiInfo.h"
#include "geotag/multi/Form29_GPSMultiInfoFotoFlotante.h"
#include "tests/support/fresh_state.h"

namespace testing_support {

inline bool listGeotagWindows()
{
    return listWindowGlobal("Form26", Form26) && listWindowGlobal("Form27", Form27)
           && listWindowGlobal("Form28", Form28) && listWindowGlobal("Form29", Form29)
           && listWindowGlobal("Form34", Form34) && listWindowGlobal("Form35", Form35);
}

} // namespace testing_support
