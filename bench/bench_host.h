#pragma once
// The main window as a tool window sees it in a bench: a grid of the given
// photos with the first one selected, a catalogue file if one is given, the
// real settings; everything else asked of the main window does nothing.
#include "services/CatalogueService.h"
#include "services/CommandRegistry.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>

class BenchHost final : public ToolHost {
public:
    explicit BenchHost(const QStringList& photos, const QString& catalogue = {}, const QString& mapPage = {})
        : photos_(photos)
        , mapPage_(mapPage)
    {
        if (!catalogue.isEmpty())
            catalogue_.setPath(catalogue);
        settings_.loadLabelColours();
    }
    QWidget* mainWindow() const override { return nullptr; }
    int photoCount() const override { return int(photos_.size()); }
    QString photoPath(int i) const override { return i >= 0 && i < photos_.size() ? photos_[i] : QString(); }
    int photoIndex(const QString& path) const override { return int(photos_.indexOf(path)); }
    QString photoTypeText(int i) const override { return i >= 0 && i < photos_.size() ? QStringLiteral("JPEG Bitmap") : QString(); }
    int selectedIndex() const override { return 0; }
    QList<int> selectedIndexes() const override { return {0}; }
    QStringList selectedPaths() const override { return {photos_.value(0)}; }
    void selectPhoto(int) override {}
    QString currentFolder() const override { return QFileInfo(photos_.value(0)).path(); }
    bool openFolder(const QString&) override { return false; }
    CatalogueService& catalogue() override { return catalogue_; }
    SettingsStore& settings() override { return settings_; }
    CommandRegistry& commands() override { return commands_; }
    QImage thumbnail(const QString&) override { return {}; }
    void photosChanged(const QStringList&) override {}
    ScopeGuard ignoreOwnWrites(const QStringList&) override { return {}; }
    void applyColourFilter(const QStringList&) override {}
    void setColourBoxEnabled(bool) override {}
    QStringList colourBoxTexts() const override { return {}; }
    QPoint colourFilterPosition() const override { return {}; }
    void keepSettings(std::function<void()>, std::function<DbResult()>) override {}
    QString mapPageName() const override { return mapPage_; }
    void log(const QString&) override {}

private:
    QStringList photos_;
    QString mapPage_;
    CatalogueService catalogue_;
    SettingsStore settings_;
    CommandRegistry commands_;
};
