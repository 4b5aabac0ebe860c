#pragma once
// IPTC as another program stores it, and the datasets of a file read back
// with Exiv2 itself: what the editor's tests compare dataset by dataset.
#include "tests/support/photo_factory.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace iptc_testing {

// A dataset as it lies in the file: (Exiv2's key, bytes).
using Dataset = std::pair<QString, QByteArray>;

// Keywords and creators as another program stores them: one per dataset,
// between other datasets.
testing_support::PhotoRecipe otherProgramsIptc();

// The record 2 datasets of the file, in file order.
QList<Dataset> record2(const QString& path);

} // namespace iptc_testing
