/*
 * Builds the shared setup for tests where a name the watermark batch writes is already taken.
 * everyModeAndOccupant and caseName produce the nine parameter cases and their test names.
 * secondPhotoName picks the second photo's file name for each occupant. Elsewhere makes a side
 * folder, and occupy then fills a given name with the user's own file, a link to kept.jpg or a
 * link to the absent nowhere.jpg.
 */
#include "tests/tools/watermark/taken_names.h"

#include "tests/support/photo_factory.h"

#include <QDir>
#include <QFile>

namespace watermark_testing {

using watermark::OutputMode;

std::vector<TakenNameCase> everyModeAndOccupant()
{
    std::vector<TakenNameCase> cases;
    // Mode is the outer loop, so the nine cases run OtherFolder, Prefix, Overwrite, each with
    // File, Link, DanglingLink in turn.
    for (const OutputMode mode : {OutputMode::OtherFolder, OutputMode::Prefix, OutputMode::Overwrite})
        for (const Occupant occupant : {Occupant::File, Occupant::Link, Occupant::DanglingLink})
            cases.push_back({mode, occupant});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<TakenNameCase>& info)
{
    // Indexed by the enum's integer value, with an empty entry at index 0; for example Prefix with
    // Link gives "PrefixOverLink".
    const char* modes[] = {"", "OtherFolder", "Prefix", "Overwrite"};
    const char* occupants[] = {"File", "Link", "DanglingLink"};
    return std::string(modes[int(info.param.mode)]) + "Over" + occupants[int(info.param.occupant)];
}

QString secondPhotoName(Occupant occupant)
{
    switch (occupant) {
    case Occupant::File:
        return QStringLiteral("b.jpg");
    case Occupant::Link:
        return QStringLiteral("link.jpg");
    case Occupant::DanglingLink:
        return QStringLiteral("dangling.jpg");
    }
    // Reached only for a value outside the enum's three members.
    return {};
}

bool Elsewhere::make(const QString& parent)
{
    // The paths are set before anything is made, so they are filled even when make fails;
    // nowhere.jpg is never created.
    folder = parent + QStringLiteral("/elsewhere");
    kept = folder + QStringLiteral("/kept.jpg");
    nowhere = folder + QStringLiteral("/nowhere.jpg");
    if (!QDir().mkpath(folder) || !testing_support::makePhoto(kept, {}))
        return false;
    keptBytes = testing_support::readBytes(kept);
    // An empty read of the photo just made counts as failure, since later checks compare against
    // these bytes.
    return !keptBytes.isEmpty();
}

bool Elsewhere::occupy(const QString& name, Occupant occupant) const
{
    switch (occupant) {
    case Occupant::File:
        return testing_support::writeBytes(name, "the user's own file");
    case Occupant::Link:
        return QFile::link(kept, name);
    case Occupant::DanglingLink:
        return QFile::link(nowhere, name);
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace watermark_testing
