/*
 * Starts the map engine if needed, then gives it the stored map settings and the translated note
 * for map types without a source.
 */
#include "geotag/maps/MapSetup.h"

#include "geotag/maps/MapEngine.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"

namespace maps {

void applySettings(ToolHost& host)
{
    MapEngine& engine = MapEngine::instance();
    engine.configure(MapSettings::read(host.settings()));
    engine.setUnconfiguredNote(SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("MapaSinFuente")));
}

} // namespace maps
