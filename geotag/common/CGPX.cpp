#include "geotag/common/CGPX.h"

#include "platform/metadata/gps.h"
#include "services/SQLiteTraductor.h"
#include "services/StorageTrouble.h"
#include "services/ToolHost.h"
#include "services/msgbox/ProgramMessage.h"

#include <QDir>

namespace CGPX {
namespace {

QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

template <class Write>
meta::WriteStatus rewrite(ToolHost& host, const QString& path, QWidget* owner, Write write)
{
    meta::WriteResult result;
    {
        const ScopeGuard quiet = host.ignoreOwnWrites({path});
        result = write();
    }
    if (!result.ok()) {
        InformaFalloGps(host, path, result, owner);
        return result.status;
    }
    host.photosChanged({path});
    return meta::WriteStatus::Ok;
}

} // namespace

// The failures the user is told about: the photo could not be read, it
// could not be rewritten (locked, read-only, not a JPEG), its EXIF block has
// no room left for the position, another program saved it while it was
// being rewritten (its version stays, and the photo is named), or it is a
// link to a photo in another folder, which is never changed from here.
void InformaFalloGps(ToolHost& host, const QString& path, const meta::WriteResult& result, QWidget* owner)
{
    host.log(QStringLiteral("GPS %1: %2 %3").arg(meta::statusName(result.status), path, result.message));
    const bool unreadable = result.status == meta::WriteStatus::Missing || result.status == meta::WriteStatus::Damaged;
    const QString text = result.status == meta::WriteStatus::RefusedLink ? storage_trouble::linkElsewhere(path)
                         : result.status == meta::WriteStatus::TooLarge
                             ? Texto(26, QStringLiteral("MsgBoxSinSitioExif")).arg(QDir::toNativeSeparators(path))
                         : result.status == meta::WriteStatus::ChangedMeanwhile
                             ? Texto(26, QStringLiteral("MsgBoxCambiada")).arg(QDir::toNativeSeparators(path))
                         : unreadable ? Texto(4, QStringLiteral("MsgBox1"))
                                      : Texto(26, QStringLiteral("MsgBox1"));
    showProgramMessage(owner ? owner : host.mainWindow(), QStringLiteral("Error"), text, 3);
}

bool GPX_Save_GPS_Coords(ToolHost& host, const QString& path, double latitude, double longitude, QWidget* owner)
{
    return rewrite(host, path, owner, [&] { return meta::writeGps(path, {latitude, longitude}); }) == meta::WriteStatus::Ok;
}

bool GPX_Delete_GPS_Coords(ToolHost& host, const QString& path, QWidget* owner)
{
    return BorraGps(host, path, owner) == meta::WriteStatus::Ok;
}

meta::WriteStatus BorraGps(ToolHost& host, const QString& path, QWidget* owner)
{
    return rewrite(host, path, owner, [&] { return meta::deleteGps(path); });
}

bool GPX_Indexa_WayPoints(ToolHost& host, gpx::GpxAnalysis& analysis, QWidget* owner)
{
    if (analysis.start())
        return true;
    host.log(QStringLiteral("QX_GPX_Index: ") + analysis.error());
    showProgramMessage(owner ? owner : host.mainWindow(), QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
    return false;
}

} // namespace CGPX
