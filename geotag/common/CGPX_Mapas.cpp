// The map pages of the geotagging windows and the calls that drive them.
#include "geotag/common/CGPX.h"

#include "geotag/gpspanel/Form26_GPS.h"
#include "geotag/gpx/Form27_GPX.h"
#include "geotag/maps/MapPages.h"
#include "geotag/maps/MapView.h"
#include "geotag/multi/Form28_GPSMultiInfo.h"
#include "services/ProcesosImagen.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>

namespace CGPX {
namespace {

void corre(maps::MapView* view, const std::optional<QString>& call)
{
    if (view && call)
        view->runCall(*call);
}

maps::MapView* mapaPanel() { return Form26 ? Form26->Mapa() : nullptr; }
maps::MapView* mapaMulti() { return Form28 ? Form28->Mapa() : nullptr; }

} // namespace

void CopiaIconoMapa()
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/photo.png");
    const QString target = ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), QStringLiteral("photo.png"));
    QFile::remove(target);
    QFile::copy(source, target); // without the picture the page still shows, with no marker icon
}

bool EscribePaginaMapa(QPlainTextEdit& memo, const QStringList& parts, const QString& fileName, maps::MapView& view)
{
    CopiaIconoMapa();
    memo.clear();
    for (const QString& part : parts)
        memo.appendPlainText(part);
    QSaveFile file(ProcesosImagen::JoinPath(ProcesosImagen::GetWinTemp(), fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(memo.toPlainText().toUtf8()) < 0 || !file.commit())
        return false;
    view.showPage(fileName);
    return true;
}

void GPS_WebHTML_Genera(const QString& lat, const QString& lon)
{
    if (Form26)
        Form26->EscribeMapa(lat, lon);
}

void GPX_WebHTML_Genera(const QString& lat, const QString& lon)
{
    if (Form27)
        Form27->GPX_WebHTML_Genera(lat, lon);
}

void GPS_GotoLatLng(const QString& lat, const QString& lon) { corre(mapaPanel(), maps::gotoLatLngCall(lat, lon)); }

void GPS_AddMarker(const QString& lat, const QString& lon) { corre(mapaPanel(), maps::addMarkerCall(lat, lon)); }

void GPS_ClearMarkers() { corre(mapaPanel(), maps::clearMarkersCall()); }

void GPS_BuscaDireccion(const QString& address) { corre(mapaPanel(), maps::buscaDireccionCall(address)); }

void GPS_Multi_GotoLatLng(const QString& lat, const QString& lon) { corre(mapaMulti(), maps::gotoLatLngCall(lat, lon)); }

void GPS_Multi_AddMarker(const QString& lat, const QString& lon) { corre(mapaMulti(), maps::addMarkerCall(lat, lon)); }

void GPS_WebHTML_Multi_Genera(const QString& lat, const QString& lon)
{
    if (!Form28 || !Form28->Mapa())
        return;
    EscribePaginaMapa(*Form28->HTML_FINAL(), {maps::singleMarkerPage(lat, lon, 7, QStringLiteral("HYBRID"),
                                                                     maps::SinglePageKind::MultiUnused)},
                      Form28->NombreMapa(), *Form28->Mapa());
}

} // namespace CGPX
