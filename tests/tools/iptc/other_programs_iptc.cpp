#include "tests/tools/iptc/other_programs_iptc.h"

#include "platform/metadata/iptc.h"
#include "tests/platform/metadata_support.h"

namespace iptc_testing {

testing_support::PhotoRecipe otherProgramsIptc()
{
    testing_support::PhotoRecipe recipe;
    recipe.legacyIptc = {{meta::iptc::Keywords, "Eva"},     {meta::iptc::ObjectName, "Viejo"},
                         {meta::iptc::Keywords, "Gallery"}, {meta::iptc::ByLine, "Ana"},
                         {meta::iptc::Keywords, "Framkalla jul06 mamma"}, {meta::iptc::ByLine, "Luis"}};
    return recipe;
}

QList<Dataset> record2(const QString& path)
{
    QList<Dataset> out;
    for (const auto& dataset : metadata_test::iptcDatasets(path))
        if (dataset.first.startsWith(QLatin1String("Iptc.Application2.")))
            out.append(dataset);
    return out;
}

} // namespace iptc_testing
