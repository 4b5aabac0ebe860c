// Runs one metadata write of the engine on a file, for the checks on real
// camera files (scripts/check_metadata_corpus.sh, scripts/check_iptc_corpus.sh):
//   orv_metadata_tool gps-write FILE LATITUDE LONGITUDE
//   orv_metadata_tool gps-delete FILE
//   orv_metadata_tool iptc-write FILE DATASET TEXT [DATASET TEXT ...]
//   orv_metadata_tool rotate FILE QUARTER_TURNS
// iptc-write writes texts as the IPTC editor does: DATASET is a record 2
// number (5 title, 25 keywords, 120 description ...), TEXT its one value
// (UTF-8), and an empty TEXT erases the dataset. Prints the engine's status;
// exits 0 when the write succeeded, 1 when it did not, 2 on a wrong call.
#include "platform/jpeg_lossless.h"
#include "platform/metadata/gps.h"
#include "platform/metadata/iptc.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto usage = [] {
        std::fprintf(stderr, "usage: orv_metadata_tool gps-write FILE LAT LON | gps-delete FILE"
                             " | iptc-write FILE DATASET TEXT [DATASET TEXT ...] | rotate FILE TURNS\n");
        return 2;
    };
    if (argc < 3)
        return usage();
    const char* command = argv[1];
    const QString file = QFile::decodeName(argv[2]); // a name is bytes
    const auto argument = [&](int i) { return QString::fromUtf8(argv[i]); };
    meta::WriteResult result;
    if (std::strcmp(command, "gps-write") == 0 && argc == 5) {
        result = meta::writeGps(file, {argument(3).toDouble(), argument(4).toDouble()});
    } else if (std::strcmp(command, "gps-delete") == 0 && argc == 3) {
        result = meta::deleteGps(file);
    } else if (std::strcmp(command, "iptc-write") == 0 && argc >= 5 && argc % 2 == 1) {
        meta::IptcValues changes;
        for (int i = 3; i + 1 < argc; i += 2) {
            bool isNumber = false;
            const int dataset = argument(i).toInt(&isNumber);
            if (!isNumber) {
                std::fprintf(stderr, "orv_metadata_tool: %s is no dataset number\n", argv[i]);
                return 2;
            }
            const QString text = argument(i + 1);
            changes.insert(dataset, text.isEmpty() ? QStringList() : QStringList{text});
        }
        result = meta::writeIptc(file, changes);
    } else if (std::strcmp(command, "rotate") == 0 && argc == 4) {
        QString error;
        if (!plat::rotateJpegLossless(file, argument(3).toInt(), &error))
            result = {meta::WriteStatus::WriteFailed, error};
    } else {
        return usage();
    }
    std::printf("%s%s%s\n", qPrintable(meta::statusName(result.status)), result.message.isEmpty() ? "" : ": ",
                qPrintable(result.message));
    return result.ok() ? 0 : 1;
}
