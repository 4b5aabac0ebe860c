#pragma once
// A stand-in for the main window that tool windows can be tested against: a
// list of photos as the grid would show them, a selection, a folder, a real
// catalogue service and settings store on the test's own files, and a record
// of what the tool asked of it.
#include "services/CatalogueService.h"
#include "services/CommandRegistry.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

class FakeToolHost final : public ToolHost {
public:
    // `catalogueFile` may be empty when the tool never touches the catalogue;
    // the settings are the installed ones ($XDG_CONFIG_HOME/QX64/QXConfig.db).
    explicit FakeToolHost(const QString& catalogueFile = {});
    ~FakeToolHost() override;

    // ---- What the test sets up ----
    QStringList photos;        // grid order, full paths
    int selected = -1;         // the selected (focused) photo
    QList<int> selection;      // every selected photo, in the order selected; empty means {selected} when that is set
    QString folder;            // current folder
    QStringList boxTexts;      // colour box entries
    QPoint filterPosition{100, 110};
    QString mapPage = QStringLiteral("QXMAP-1");
    // Thumbnails handed out; unknown photos are decoded from their files.
    QHash<QString, QImage> thumbnails;
    bool folderExists = true;  // what openFolder answers

    // ---- What the tool did ----
    QStringList changed;          // photosChanged, in call order
    QStringList ignoredWrites;    // paths ever passed to ignoreOwnWrites
    int activeIgnores = 0;        // guards still alive
    QStringList colourFilter;     // last applyColourFilter
    int colourFilterCalls = 0;
    bool colourBoxEnabled = true;
    QStringList openedFolders;
    QStringList logLines;
    QStringList thumbnailRequests;
    // keepSettings: what the tool loads and saves with the main window's settings.
    std::vector<std::function<void()>> settingsLoaders;
    std::vector<std::function<DbResult()>> settingsSavers;

    QWidget window;

    // ---- ToolHost ----
    QWidget* mainWindow() const override { return const_cast<QWidget*>(&window); }
    int photoCount() const override { return int(photos.size()); }
    QString photoPath(int index) const override { return index >= 0 && index < photos.size() ? photos[index] : QString(); }
    int photoIndex(const QString& path) const override { return int(photos.indexOf(path)); }
    // "Type " and the extension in capitals ("Type JPG").
    QString photoTypeText(int index) const override;
    int selectedIndex() const override { return selected < photos.size() ? selected : -1; }
    QList<int> selectedIndexes() const override;
    QStringList selectedPaths() const override;
    void selectPhoto(int index) override;
    QString currentFolder() const override { return folder; }
    bool openFolder(const QString& f) override;
    CatalogueService& catalogue() override { return *catalogue_; }
    SettingsStore& settings() override { return *settings_; }
    CommandRegistry& commands() override { return commands_; }
    QImage thumbnail(const QString& path) override;
    void photosChanged(const QStringList& paths) override { changed << paths; }
    ScopeGuard ignoreOwnWrites(const QStringList& paths) override;
    void applyColourFilter(const QStringList& codes) override;
    void setColourBoxEnabled(bool enabled) override { colourBoxEnabled = enabled; }
    QStringList colourBoxTexts() const override { return boxTexts; }
    QPoint colourFilterPosition() const override { return filterPosition; }
    void keepSettings(std::function<void()> load, std::function<DbResult()> save) override
    {
        settingsLoaders.push_back(std::move(load));
        settingsSavers.push_back(std::move(save));
    }
    QString mapPageName() const override { return mapPage; }
    void log(const QString& line) override { logLines << line; }

private:
    std::unique_ptr<CatalogueService> catalogue_;
    std::unique_ptr<SettingsStore> settings_;
    CommandRegistry commands_;
};

} // namespace testing_support
