#pragma once
// The main window as tool windows see it: the host every tool window is given.
#include "services/ToolHost.h"

class TForm1;

class MainWindowHost final : public ToolHost {
public:
    explicit MainWindowHost(TForm1& window)
        : w_(window)
    {
    }

    QWidget* mainWindow() const override;
    int photoCount() const override;
    QString photoPath(int index) const override;
    int photoIndex(const QString& path) const override;
    QString photoTypeText(int index) const override;
    int selectedIndex() const override;
    QList<int> selectedIndexes() const override;
    QStringList selectedPaths() const override;
    void selectPhoto(int index) override;
    QString currentFolder() const override;
    bool openFolder(const QString& folder) override;
    CatalogueService& catalogue() override;
    SettingsStore& settings() override;
    CommandRegistry& commands() override;
    QImage thumbnail(const QString& path) override;
    void photosChanged(const QStringList& paths) override;
    ScopeGuard ignoreOwnWrites(const QStringList& paths) override;
    void applyColourFilter(const QStringList& codes) override;
    void setColourBoxEnabled(bool enabled) override;
    QStringList colourBoxTexts() const override;
    QPoint colourFilterPosition() const override;
    void keepSettings(std::function<void()> load, std::function<DbResult()> save) override;
    QString mapPageName() const override;
    void log(const QString& line) override;

private:
    TForm1& w_;
};
