#include "tests/support/fake_tool_host.h"

#include "platform/thumbgrid/thumbnail_decoder.h"

#include <algorithm>

namespace testing_support {

FakeToolHost::FakeToolHost(const QString& catalogueFile)
    : catalogue_(std::make_unique<CatalogueService>())
    , settings_(std::make_unique<SettingsStore>())
{
    catalogue_->setPath(catalogueFile);
    settings_->loadLabelColours();
}

FakeToolHost::~FakeToolHost() = default;

QString FakeToolHost::photoTypeText(int index) const
{
    const QString path = photoPath(index);
    return path.isEmpty() ? QString() : QStringLiteral("Type ") + path.section(QLatin1Char('.'), -1).toUpper();
}

QList<int> FakeToolHost::selectedIndexes() const
{
    QList<int> out = selection;
    if (out.isEmpty() && selectedIndex() >= 0)
        out << selectedIndex();
    std::sort(out.begin(), out.end());
    return out;
}

QStringList FakeToolHost::selectedPaths() const
{
    QStringList out;
    for (int index : selectedIndexes())
        out << photoPath(index);
    return out;
}

void FakeToolHost::selectPhoto(int index)
{
    selected = index;
    selection.clear();
}

bool FakeToolHost::openFolder(const QString& f)
{
    openedFolders << f;
    if (folderExists)
        folder = f;
    return folderExists;
}

QImage FakeToolHost::thumbnail(const QString& path)
{
    thumbnailRequests << path;
    const auto it = thumbnails.constFind(path);
    if (it != thumbnails.constEnd())
        return *it;
    return plat::loadThumbnail(path, QSize(290, 300));
}

ScopeGuard FakeToolHost::ignoreOwnWrites(const QStringList& paths)
{
    ignoredWrites << paths;
    ++activeIgnores;
    return ScopeGuard([this] { --activeIgnores; });
}

void FakeToolHost::applyColourFilter(const QStringList& codes)
{
    colourFilter = codes;
    ++colourFilterCalls;
}

} // namespace testing_support
