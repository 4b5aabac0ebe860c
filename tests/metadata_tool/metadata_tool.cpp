// Runs one metadata write of the engine on a file, for the checks on real
// camera files (scripts/check_metadata_corpus.sh):
//   orv_metadata_tool gps-write FILE LATITUDE LONGITUDE
//   orv_metadata_tool gps-delete FILE
//   orv_metadata_tool rotate FILE QUARTER_TURNS
// Prints the engine's status; exits 0 when the write succeeded.
#include "platform/jpeg_lossless.h"
#include "platform/metadata/gps.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto usage = [] {
        std::fprintf(stderr, "usage: orv_metadata_tool gps-write FILE LAT LON | gps-delete FILE | rotate FILE TURNS\n");
        return 2;
    };
    if (args.size() < 3)
        return usage();
    const QString command = args[1];
    const QString file = args[2];
    meta::WriteResult result;
    if (command == QLatin1String("gps-write") && args.size() == 5) {
        result = meta::writeGps(file, {args[3].toDouble(), args[4].toDouble()});
    } else if (command == QLatin1String("gps-delete") && args.size() == 3) {
        result = meta::deleteGps(file);
    } else if (command == QLatin1String("rotate") && args.size() == 4) {
        QString error;
        if (!plat::rotateJpegLossless(file, args[3].toInt(), &error))
            result = {meta::WriteStatus::WriteFailed, error};
    } else {
        return usage();
    }
    std::printf("%s%s%s\n", qPrintable(meta::statusName(result.status)), result.message.isEmpty() ? "" : ": ",
                qPrintable(result.message));
    return result.ok() ? 0 : 1;
}
