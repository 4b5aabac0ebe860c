#include "mainwindow/MainWindowHost.h"

#include "mainwindow/Unit1.h"
#include "platform/thumbgrid/thumbnail_decoder.h"

#include <memory>

QWidget* MainWindowHost::mainWindow() const { return &w_; }

int MainWindowHost::photoCount() const { return w_.gridImageCount(); }

QString MainWindowHost::photoPath(int index) const
{
    return index >= 0 && index < w_.gridImageCount() ? w_.gridFileName(index) : QString();
}

int MainWindowHost::photoIndex(const QString& path) const { return w_.gridIndexOf(path); }

QString MainWindowHost::photoTypeText(int index) const { return w_.gridFileTypeText(index); }

int MainWindowHost::selectedIndex() const { return w_.gridSelectedIndex(); }

QList<int> MainWindowHost::selectedIndexes() const { return w_.gridSelectedSorted(); }

QStringList MainWindowHost::selectedPaths() const
{
    QStringList paths;
    for (int index : w_.gridSelectedSorted())
        paths << w_.gridFileName(index);
    return paths;
}

void MainWindowHost::selectPhoto(int index)
{
    w_.gridSetSelectedIndex(index < w_.gridImageCount() ? index : -1);
    if (index >= 0)
        w_.gridCenterSelected();
}

QString MainWindowHost::currentFolder() const { return w_.Directory(); }

bool MainWindowHost::openFolder(const QString& folder) { return w_.SetDirectory(folder); }

CatalogueService& MainWindowHost::catalogue() { return w_.catalogue(); }

SettingsStore& MainWindowHost::settings() { return w_.settings(); }

CommandRegistry& MainWindowHost::commands() { return w_.Comandos; }

QImage MainWindowHost::thumbnail(const QString& path)
{
    const int index = w_.gridIndexOf(path);
    if (index >= 0)
        return w_.gridEnsureImageLoaded(index);
    // Not in the grid (another folder, a filter): decode it at the grid's size.
    return plat::loadThumbnail(path, w_.gridDecodeBox());
}

void MainWindowHost::photosChanged(const QStringList& paths)
{
    for (const QString& path : paths) {
        w_.catalogue().setSize(path);
        const int index = w_.gridIndexOf(path);
        if (index >= 0)
            w_.gridUpdateImage(index);
    }
}

ScopeGuard MainWindowHost::ignoreOwnWrites(const QStringList& paths)
{
    auto guard = std::make_shared<TForm1::EscrituraPropia>(w_.IgnorarCambiosPropios(paths));
    return ScopeGuard([guard]() mutable { guard.reset(); });
}

void MainWindowHost::applyColourFilter(const QStringList& codes)
{
    w_.ListaFiltroColores = codes;
    if (!codes.isEmpty())
        w_.Init_Conversion(true, false, QStringLiteral("NEGRO"));
}

void MainWindowHost::setColourBoxEnabled(bool enabled) { w_.setColourBoxEnabled(enabled); }

QStringList MainWindowHost::colourBoxTexts() const { return w_.colourBoxTexts(); }

QPoint MainWindowHost::colourFilterPosition() const { return w_.colourFilterPosition(); }

void MainWindowHost::keepSettings(std::function<void()> load, std::function<DbResult()> save)
{
    w_.keepToolSettings(std::move(load), std::move(save));
}

QString MainWindowHost::mapPageName() const { return w_.Nombre_Mapa; }

void MainWindowHost::log(const QString& line) { w_.Log(line); }
