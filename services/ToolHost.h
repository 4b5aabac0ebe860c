#pragma once
// What a tool window may ask of the main window. Every tool window gets one
// host when it is created and reaches the grid, the current folder, the
// catalogue and the settings only through it, so it can be tested with a fake
// host and never depends on the main window's widgets.
#include "services/DbResult.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class CatalogueService;
class CommandRegistry;
class SettingsStore;
class QWidget;

// Runs its action once, when it goes out of scope (unless released first).
class ScopeGuard {
public:
    ScopeGuard() = default;
    explicit ScopeGuard(std::function<void()> onExit)
        : onExit_(std::move(onExit))
    {
    }
    ScopeGuard(ScopeGuard&& other) noexcept
        : onExit_(std::exchange(other.onExit_, {}))
    {
    }
    ScopeGuard& operator=(ScopeGuard&& other) noexcept
    {
        if (this != &other) {
            run();
            onExit_ = std::exchange(other.onExit_, {});
        }
        return *this;
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { run(); }

private:
    void run()
    {
        if (onExit_)
            std::exchange(onExit_, {})();
    }
    std::function<void()> onExit_;
};

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The main window: parent of modal tool windows.
    virtual QWidget* mainWindow() const = 0;

    // ---- Photos of the grid, as shown (full paths) ----
    virtual int photoCount() const = 0;
    // Empty for an index out of range.
    virtual QString photoPath(int index) const = 0;
    // -1 when the photo is not in the grid.
    virtual int photoIndex(const QString& path) const = 0;
    // What kind of file a photo of the grid is ("JPEG Bitmap", "Camera RAW (NEF)"); empty out of range.
    virtual QString photoTypeText(int index) const = 0;
    // The grid's selected photo (the one with the focus); -1 when none.
    virtual int selectedIndex() const = 0;
    // Every selected photo, in grid order, however they were picked: what
    // every tool works on (a tool never reorders the grid's selection).
    virtual QList<int> selectedIndexes() const = 0;
    virtual QStringList selectedPaths() const = 0;
    // The photo a one-photo tool opens on: the focused one, else the first
    // selected in grid order; -1 when nothing is selected.
    int currentOrFirstSelected() const
    {
        const int focused = selectedIndex();
        if (focused >= 0)
            return focused;
        const QList<int> selected = selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first();
    }
    // Selects only this photo and shows it; -1 clears the selection.
    virtual void selectPhoto(int index) = 0;

    // ---- Folder ----
    // The folder on screen; never ends in "/" except the root.
    virtual QString currentFolder() const = 0;
    // The main window's usual folder change (offer to save, new catalogue,
    // indexing). False for a folder that does not exist.
    virtual bool openFolder(const QString& folder) = 0;

    // ---- Program-wide services ----
    virtual CatalogueService& catalogue() = 0;
    virtual SettingsStore& settings() = 0;
    virtual CommandRegistry& commands() = 0;

    // ---- Thumbnails and files ----
    // The grid's thumbnail of a photo, decoded now when it is not cached;
    // null when the photo cannot be read.
    virtual QImage thumbnail(const QString& path) = 0;
    // These photos were rewritten by a tool: their sizes in the catalogue and
    // their thumbnails are read again (labels and stars stay).
    virtual void photosChanged(const QStringList& paths) = 0;
    // While the guard lives, the program's own writes to these files are not
    // taken for changes made by another program.
    [[nodiscard]] virtual ScopeGuard ignoreOwnWrites(const QStringList& paths) = 0;

    // ---- Grid filters ----
    // Shows only the photos carrying one of these label codes; an empty list
    // ends the several-colour filter (the grid keeps what it shows).
    virtual void applyColourFilter(const QStringList& codes) = 0;
    // The single-colour filter box is usable (false while another filter rules).
    virtual void setColourBoxEnabled(bool enabled) = 0;
    // The texts of the colour box's entries (label name and count), in its order.
    virtual QStringList colourBoxTexts() const = 0;
    // Screen position where the several-colour filter window opens.
    virtual QPoint colourFilterPosition() const = 0;

    // ---- Settings a tool keeps in the settings store ----
    // `load` runs when the main window reads its settings at its first
    // showing, `save` when it writes them as it closes; a failed save is
    // reported as the main window reports its own.
    virtual void keepSettings(std::function<void()> load, std::function<DbResult()> save) = 0;

    // ---- Odds and ends ----
    // File name (no folder) of the map page in the temporary folder.
    virtual QString mapPageName() const = 0;
    // One line in the main window's debug log.
    virtual void log(const QString& line) = 0;
};
