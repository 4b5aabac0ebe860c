// Writes IPTC texts into photos through the metadata engine, as the IPTC
// editor does, for the metadata checks on real camera files
// (scripts/check_iptc_corpus.sh).
//
//   write_iptc FILE DATASET TEXT [DATASET TEXT ...]
// DATASET is a record 2 number (5 title, 25 keywords, 120 description ...);
// an empty TEXT erases the dataset. Prints the outcome; exits 1 when the
// photo was not written.

#include "platform/metadata/iptc.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: write_iptc FILE DATASET TEXT [DATASET TEXT ...]\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    meta::IptcValues changes;
    for (int i = 2; i + 1 < argc; i += 2) {
        bool number = false;
        const int dataset = QString::fromUtf8(argv[i]).toInt(&number);
        if (!number) {
            std::fprintf(stderr, "write_iptc: %s is no dataset number\n", argv[i]);
            return 2;
        }
        const QString text = QString::fromUtf8(argv[i + 1]);
        changes.insert(dataset, text.isEmpty() ? QStringList() : QStringList{text});
    }
    const meta::WriteResult result = meta::writeIptc(path, changes);
    std::printf("%s: %s%s%s\n", argv[1], qPrintable(meta::statusName(result.status)),
                result.message.isEmpty() ? "" : ": ", qPrintable(result.message));
    return result.ok() ? 0 : 1;
}
