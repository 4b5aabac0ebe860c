#pragma once
// What already has a name the watermark batch writes, as the batch's tests
// and the window's tests set it up: the user's own file, a link to a photo in
// another folder or a link to nothing, in each output mode.
#include "tools/watermark/WatermarkJob.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace watermark_testing {

enum class Occupant { File, Link, DanglingLink };

struct TakenNameCase {
    watermark::OutputMode mode;
    Occupant occupant;
};

// Every output mode with every occupant, named "OtherFolderOverFile" and so on.
std::vector<TakenNameCase> everyModeAndOccupant();
std::string caseName(const ::testing::TestParamInfo<TakenNameCase>& info);

// The name of a case's second photo: over the originals it is the occupant
// itself, so a link is named for what it is.
QString secondPhotoName(Occupant occupant);

// A folder "elsewhere" with one photo, kept.jpg, for a link to point to, and
// nowhere.jpg, a name there that holds nothing.
struct Elsewhere {
    // Makes the folder in `parent`; false when it could not.
    bool make(const QString& parent);
    // Puts the occupant under `name`; false when it could not.
    bool occupy(const QString& name, Occupant occupant) const;

    QString folder;
    QString kept;
    QByteArray keptBytes; // as made, to check that nothing wrote through a link
    QString nowhere;
};

} // namespace watermark_testing
