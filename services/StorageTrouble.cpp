#include "services/StorageTrouble.h"

#include "platform/file_users.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"

#include <QDir>
#include <QFileInfo>

namespace storage_trouble {
namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

bool isTemporaryFolder(const QString& folder)
{
    const QString temp = ProcesosImagen::GetWinTemp();
    return !temp.isEmpty() && QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) == QDir::cleanPath(temp);
}

} // namespace

QString holdersOf(const QString& file)
{
    const QString programs = plat::describe(plat::programsUsing(file));
    return programs.isEmpty() ? QString() : QStringLiteral(" (") + programs + QLatin1Char(')');
}

QString linkElsewhere(const QString& link)
{
    const QFileInfo info(link);
    return SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBoxEnlaceFuera"))
        .arg(info.fileName(), shown(info.symLinkTarget()));
}

QString message(DbCause cause, const QString& file)
{
    switch (cause) {
    case DbCause::Other:
        break;
    case DbCause::Full: {
        // The catalogue lives in the temporary folder, which the user may not know of.
        const QString folder = QFileInfo(file).absolutePath();
        if (isTemporaryFolder(folder))
            return SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBoxCarpetaTemporalLlena"))
                .arg(shown(folder));
        return SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBoxDiscoLleno")).arg(shown(file));
    }
    case DbCause::InUse:
        return SQLiteTraductor::SQLiteTraductor_GetText(0, QStringLiteral("MsgBoxArchivoEnUso"))
            .arg(shown(file), holdersOf(file));
    }
    return {};
}

} // namespace storage_trouble
