#pragma once
// The main window: folder tree and favourites on the left, the thumbnail grid
// in the centre, the information panel on the right. It owns the working
// catalogue of the folder on screen and the settings of its layout.
#include "mainwindow/FolderFileList.h"
#include "mainwindow/GiroFotos.h"
#include "platform/write_confinement.h"
#include "services/CatalogueService.h"
#include "services/CommandRegistry.h"
#include "services/FolderIndexer.h"
#include "services/FolderService.h"
#include "services/SettingsStore.h"
#include "services/ToolHost.h"

#include <QMainWindow>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Ui { class TForm1; }
namespace plat { class FolderTreeView; class HistogramBox; }
namespace plat { enum class ThumbnailDrag; enum class ThumbnailSortKey; }
class CopiaSoltados;
class PhotoBadges;
class PostServidor;
class ScratchFiles;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QUrl;
class QFileSystemModel;
class QAction;
class QMenu;
class QModelIndex;
class QPainter;
class QRect;
class QStyleOptionViewItem;

// Set by the project opening just before it moves the folder tree: the next
// folder change uses the catalogue copied in instead of rebuilding it.
extern bool Load_QXP;

// ---- Grid order: state of the grid's drag and of the five sorts ----
// Grid positions where a mouse button last went down and where the last
// reorder drag was dropped.
extern int idx_origen;
extern int idx_destino;
// One direction toggle per sort key, flipped at every use; kept for the run.
extern bool Orden_Nombre_Imagen;
extern bool Orden_Tipo_Imagen;
extern bool Orden_Size_Imagen;
extern bool Orden_Creacion_Imagen;
extern bool Orden_Edicion_Imagen;

// One step of the thumbnail size slider.
struct ThumbSizeStep {
    int width;
    int height;
    bool fastFilter; // fast linear display filter; the others show unfiltered
};
inline constexpr std::array<ThumbSizeStep, 6> kThumbSizeSteps = {{
    {190, 200, true}, {290, 300, false}, {390, 400, false}, {490, 500, false}, {590, 600, false}, {790, 800, false},
}};

class TForm1 : public QMainWindow {
    Q_OBJECT
    // The services this window owns; first, since members below refer to them.
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<CatalogueService> catalogue_;
    std::unique_ptr<FolderService> carpeta_;

    // The tests reach the window's inner workings through this one class
    // (tests/mainwindow/unit1_test_access.h).
    friend class TForm1TestAccess;

public:
    // What start-up, the tool host and the other windows of the program use;
    // the rest of the window is its own.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- Version (the about and update windows, the splash screen) ----
    static constexpr const char* kVersionPrograma = "120";
    const QString Version_Programa = QLatin1String(kVersionPrograma);

    // ---- Start-up ----
    // What every tool window is given to reach this window.
    ToolHost& host() { return *host_; }
    // The end of the run when the system asks for it (SIGTERM, SIGINT,
    // SIGHUP): as a close, without the questions nobody is there to answer;
    // unsaved marks are dropped with the catalogue, the settings are written.
    void CierraSinPreguntas();

    // ---- Services (the tool host, the options window) ----
    // The working catalogue: every read and write of it, and the marks in
    // memory. Its writes announce themselves (marksChanged); the grid repaint
    // and the colour counts follow that notice.
    CatalogueService& catalogue() { return *catalogue_; }
    const CatalogueService& catalogue() const { return *catalogue_; }
    // The settings database and the label colours held in memory.
    SettingsStore& settings() { return *settings_; }
    const SettingsStore& settings() const { return *settings_; }
    // One raw statement on the catalogue (the project information window),
    // outside the catalogue service: it leaves the marks in memory as they
    // were. False when it failed or the file is missing.
    bool catalogExec(const QString& statement);
    // One line in the debug memo.
    void Log(const QString& line);

    // ---- What the tool host passes on to the tool windows ----
    // Settings a tool window keeps (ToolHost::keepSettings): loaded in FormShow, saved in FormClose.
    void keepToolSettings(std::function<void()> load, std::function<DbResult()> save);
    // Tool windows register here the commands of the entries they serve.
    CommandRegistry Comandos;
    QString Nombre_Mapa; // file name of the temporary map page
    // The folder shown; never ends in "/" except the root.
    QString Directory() const { return directory_; }
    // Moves the folder tree there and runs the folder change (also for the
    // same folder while a project's catalogue waits in Load_QXP). False for a
    // folder that does not exist; nothing changes then.
    bool SetDirectory(const QString& folder);
    // While alive, the program's own writes to these files raise no folder-watching event.
    using EscrituraPropia = FolderService::OwnWrites;
    [[nodiscard]] EscrituraPropia IgnorarCambiosPropios(const QStringList& paths);
    // The photos of the thumbnail grid.
    int gridImageCount() const;
    QString gridFileName(int index) const;
    int gridIndexOf(const QString& path) const;
    QString gridFileTypeText(int index) const; // e.g. "JPEG Bitmap"
    int gridSelectedIndex() const;
    // Selected photos in grid order.
    QList<int> gridSelectedSorted() const;
    // Selects only `index` (-1: nothing) and makes it current.
    void gridSetSelectedIndex(int index);
    void gridCenterSelected();
    // Reads the file again: size, dates and thumbnail.
    void gridUpdateImage(int index);
    // The thumbnail of `index`, decoded now when it is not yet.
    QImage gridEnsureImageLoaded(int index);
    // The box the grid decodes its thumbnails to.
    QSize gridDecodeBox() const;

    // ---- Colour labels and filter (the tool host, the options window) ----
    // Codes ticked in the colour filter window (its hidden list); while it
    // holds any, a colour filter shows those labels instead of one colour.
    QStringList ListaFiltroColores;
    // Recounts the colour labels of the whole catalogue and rebuilds ColorBox1.
    void Actualiza_ColorBox();
    // Refills the grid from the catalogue, by colour, by stars or unfiltered.
    // True also when the folder is over the limit and the grid stays empty;
    // false after a database error (already reported).
    bool Init_Conversion(bool porColor, bool porPuntos, const QString& color);
    // The colour filter (ColorBox1): whether it can be used, its entries'
    // texts, and where the colour filter window shows beside it (screen
    // coordinates).
    void setColourBoxEnabled(bool enabled);
    QStringList colourBoxTexts() const;
    QPoint colourFilterPosition() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- Members (constants of the build are const) ----
    QString Nombre_BDD_Trabajo;   // file name of the working catalogue in the temporary folder
    int Indice_Arrastre_Favorito = 0;
    const bool Modo_Portable = false;
    const bool Buscar_Actualizaciones = true;
    const bool Modo_Debug = false;
    QString Titulo_Ventana = QStringLiteral("Orvinta 64 Bits - Beta");
    QString Path_Proyecto;        // open project file; empty when none

    // Command-line arguments (without the program) that FormShow honours.
    QStringList Argumentos;

    std::unique_ptr<Ui::TForm1> ui;
    QMenu* PopupMenu1 = nullptr;   // the grid's context menu
    QMenu* PopupMenu_Fav = nullptr; // system folders beside the favourites
    QTimer Timer1;                 // indexing
    QTimer Timer2;                 // tip of the day
    FolderFileList FileListBox1;   // image files of the current folder
    FolderIndexer Indexador;       // the indexing run behind Timer1
    QFileSystemModel* DirectoryModel = nullptr;
    QPixmap PNGEstrellaBN;         // empty star
    QPixmap PNGEstrellaCOLOR;      // filled star
    bool Una_Estrella_Seleccionada = false;

    // ---- Folder watching service ----
    // The watching of the folder on screen, which keeps the catalogue in step
    // with the files on disk, a batch at a time.
    FolderService& carpeta() { return *carpeta_; }

    // ---- Working catalogue ----
    QString catalogPath() const; // temporary folder + Nombre_BDD_Trabajo
    QString configPath() const;  // the settings database
    // Raw statements on the catalogue, outside the catalogue service: they
    // leave the marks in memory as they were. Single-value query; "FALLO!"
    // (without ending the program) when the catalogue file is missing.
    QString catalogQuery(const QString& statement, QString* second = nullptr);
    // A failed call of the catalogue service or the settings store told as the
    // statement helper tells it: "Error BDD " and SQLite's words (a missing
    // catalogue only goes to the debug memo). A full disk or a file another
    // program holds is told instead in one message that names the folder or file.
    void showDatabaseError(const DbResult& result);
    // True for a call that went well; otherwise shows the failure as above,
    // then the translated message (form, key) titled "Error" (one message
    // holding both for a full disk or a file in use).
    bool reportFailure(const DbResult& result, int form, const QString& key);
    bool isIndexing() const { return Indexador.running(); }
    // Ends a running indexing without writing anything more of it.
    void stopIndexing();

    // ---- Lifecycle ----
    void FormCreate();
    void FormShow();
    void FormClose();
    // True once the window has been closed (its shut-down has run).
    bool cerrada() const { return closed_; }
    bool isClosed() const { return closed_; }
    void Timer2Timer();
    // The key of the tip of the day on show ("Tip1".."Tip5").
    QString Consejo_Actual;
    // Shows that tip in the active language.
    void muestraConsejo();

    // ---- Layout controls ----
    void TrackBar1Change();
    void CheckBox1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void Ventanadeinformacin1Click();
    void Ventanadearchivos1Click();
    void Seleccionartodo1Click();
    void PageControl2Change();
    void Button3Click();
    void Button4Click();
    void Button11Click();
    void DriveComboBox1Change();
    void FormResize();

    // ---- Folder change and indexing ----
    void bDirectoryListBox1Change();
    void JvThreadTimer1Timer();

    // ---- Grid filling, filters and colour counts ----
    // Every photo's colour label and stars, kept in step with the catalogue
    // by the catalogue service, so that painting never queries it.
    const CatalogMarks& Marcas;
    // What follows a change of marks: the colour counts when labels or rows
    // changed, and a repaint of the grid.
    void onMarksChanged(const MarksChange& change);
    // Deletes the rows of files gone from the folder (ListBox_BDD_Purga); true when all went.
    bool Purga_BDD_QXFileList();
    void ColorBox1Change();
    void ComboBoxEx1Change();
    // Rows per label found by the last count: COLOR1..COLOR7, NEGRO and their sum.
    std::array<int, 7> Cuenta_Color{};
    int Cuenta_Negro = 0;
    int Cuenta_Total = 0;
    // The grid shows at most this many photos; a larger folder shows none.
    static constexpr int kMaxFotosRejilla = 2000;

    // ---- Thumbnail grid: overlays, selected photo, rotation ----
    // Sidecar and GPS facts of the photos, found out off the paint path.
    PhotoBadges* Insignias = nullptr;
    // Paints the marks and badges over thumbnail `index` (the grid's draw hook).
    void ImageEnFolderMView1ImageDraw(QPainter& painter, const QRect& cell, int index);
    void ImageEnFolderMView1ImageSelect(int index);
    void ImageEnFolderMView1SelectionChanging();
    void Refrescarimagen1Click();
    void RotaralaIzquierda1Click();
    void RotaralaDerecha1Click();
    // Turns the selected photos by quarter turns (positive: clockwise) and
    // saves them, off the interface thread, after any turn still running; a
    // photo that cannot be turned, is read-only or is a link to another
    // folder stays as it is. At the end one message names the photos not turned.
    void Rota_Seleccionadas(int quarterTurnsClockwise);
    // The turns of photos, one after another off the interface thread.
    GiroFotos* Giros = nullptr;
    void setUpRotation();
    // A photo done: its catalogue size and thumbnail follow a turn.
    void giroHecho(const GiroFotos::Foto& foto);
    // What the user is told of a photo not turned: its name, and why (in the user's language).
    QString lineaGiro(const GiroFotos::Foto& foto) const;
    // The progress bar of the turns: `hechas` of `total` (0 of 0: hidden).
    void progresoGiros(int hechas, int total);
    // Whether any of these photos waits for a turn or is being turned; the
    // user is told so, and nothing may delete or rename them meanwhile.
    bool fotosEnGiro(const QStringList& paths);
    void Mostraropciones1Click();
    // Paints the review window's no-label swatch (Image4) in the fixed no-label colour.
    void Pinta_Negro_Form3();

    // ---- Colour labels and stars ----
    // The label codes in the order the user meets them (swatches, pop-up
    // entries, keypad keys 1..8): NEGRO, COLOR4, COLOR3, COLOR2, COLOR1, COLOR5, COLOR6, COLOR7.
    static const QStringList& Colores_Orden_Usuario();
    // Write a label code / a number of stars (0..5) to every selected photo in one statement.
    void Set_BDD_Color(const QString& codigo);
    void Set_BDD_Puntuacion(int estrellas);
    // Paints the label swatches and ColorBox1's entries in the label colours
    // of the settings store once they are loaded or saved (labelColoursSettled);
    // the counts come with the next recount.
    void Pinta_Colores_Etiquetas();
    // Swatches and their pop-up entries, user positions 1..8.
    void Image4Click();
    void Image5Click();
    void Image2Click();
    void Image3Click();
    void Image1Click();
    void Image16Click();
    void Image17Click();
    void Image18Click();
    // Star buttons 1..5 and the double-click on the first for none.
    void Image10Click();
    void Image9Click();
    void Image8Click();
    void Image7Click();
    void Image6Click();
    void Image10DblClick();
    // A character typed in the grid: Enter shows the review window.
    void ImageEnFolderMView1KeyPress(QChar key);
    // A double click on the grid shows the review window, also with nothing selected.
    void ImageEnFolderMView1DblClick();
    // A key pressed in the grid: Delete, F5 and the keypad's 1..8.
    void ImageEnFolderMView1KeyDown(int key, Qt::KeyboardModifiers shift);
    // After a change made in this window: the catalogue's unsaved flag and " *" in the caption.
    void Marca_Cambios_Sin_Guardar();
    // The selected photos' paths in grid order, however they were picked.
    QStringList selectedInGridOrder() const;
    // One statement for the whole selection, then the flag and the caption mark.
    void writeMarks(const std::function<DbResult(const QStringList&)>& write);

    // ---- Grid order, sorting, drag and delete ----
    // Writes every shown photo's grid position into Orden (photos a filter
    // hides follow, in their previous order); nothing below two photos.
    void Update_BDD_Orden();
    void Ordenar1Click();
    void Ordenarportipodeimagen1Click();
    void Ordenarportamaodeimagen1Click();
    void Ordenarporfechadecreacin1Click();
    void Ordenarporfechadeedicion();
    // Sorts by `key`, ascending at the first use (descending when
    // firstDescending), reversed at every later use; then writes the order.
    void sortBy(plat::ThumbnailSortKey key, bool& toggle, bool firstDescending);
    void ImageEnFolderMView1MouseDown(int insertingPoint);
    // What a move in the grid with these buttons and keys held drags: Alt and
    // the left button reorder, Ctrl and the left button drag the files out.
    plat::ThumbnailDrag ImageEnFolderMView1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    // Whether the reorder drag of the photo at `from` may be dropped at `to`.
    bool ImageEnFolderMView1DragOver(int from, int to) const;
    // A reorder drag dropped on the grid at `to`.
    void ImageEnFolderMView1DragDrop(int from, int to);
    // The end of a reorder drag: the photo at `from` moves to `to`.
    void ImageEnFolderMView1EndDrag(int from, int to);
    // Deletes the selected photos' files for good, after the question, with their rows.
    void Borrarimagenfsica1Click();
    // Hidden entry: a lossless quarter turn of the selected JPEG.
    void ROTA1Click();

    // ---- Folder watching ----
    // One event seen in the folder on screen; it is applied with the next batch.
    void ImageEnFolderMView1AutoRefresh(plat::FolderChange change, const QString& path);
    // A batch of events, written to the catalogue: the grid follows it at
    // once, the last photo new to the folder is selected (a changed, renamed
    // or replaced photo leaves the selection as it was) and the grid order
    // is written back.
    void Aplica_Cambios_Carpeta(const FolderBatch& batch);
    // Photos whose names are not valid UTF-8 cannot be opened: the user is
    // told which, once (their names as bytes).
    void Avisa_Nombres_Ilegibles(const QList<QByteArray>& names);
    // Events not applied yet.
    int Cambios_Carpeta_Pendientes() const { return carpeta_->pendingChanges(); }
    // Added files whose writer has not closed them yet.
    int Esperas_Escritor_Pendientes() const { return carpeta_->pendingWriterWaits(); }

    // Grid calls of labels, order and watching.
    void gridMoveImage(int from, int to);
    void gridSortImages(plat::ThumbnailSortKey key, Qt::SortOrder order);
    void gridRemoveImage(int index);
    void gridRenameImage(int index, const QString& newPath);
    void gridRepaintAll();
    // Wiring of the grid's signals, swatches, star buttons and menu entries above.
    void connectLabelCommands();
    void connectOrderCommands();
    void connectFolderWatching();

    // ---- Projects, recent projects and favourite folders ----
    // Offer to save (0), save as (1), save (2). True only when a project file was written.
    bool Guardar_Proyecto(int modo);
    // Opens a project file (asked for with the open dialog when desdeDialogo);
    // true when its photos are on screen.
    bool Abrir_Proyecto(bool desdeDialogo, const QString& path);
    // Puts a project at the top of the recent list unless it is listed already.
    void Add_Menu_Recientes(const QString& path);
    // The five captions of "Abrir proyectos recientes" from the settings database.
    void Rellena_Submenu_Recientes();
    // Opens recent project 1..5.
    void Proyecto11Click();
    void NA1Click();
    void NA2Click();
    void NA3Click();
    void NA4Click();
    // Reloads the favourites list; false after a database error (already reported).
    bool Actualiza_Carpetas_Favoritas();
    // Writes the list's order back into the settings database.
    bool Actualiza_Orden_Favoritos();
    void ToolButton12Click(); // add the current folder
    void ToolButton13Click(); // remove the selected favourite
    void ListBox2DblClick();  // open the selected favourite (also ToolButton15)
    // How an entry is drawn: the folder icon, then its label centred beside it.
    void ListBox2DrawItem(QStyleOptionViewItem& entry) const;
    void ListBox2StartDrag();
    // Takes a drag over the list when it reorders the list's own entries; false leaves it to the list.
    bool ListBox2DragOver(QDragMoveEvent& event);
    void ListBox2DragDrop(const QPoint& position); // position in the list's viewport
    void Ecritorio1Click();
    void WindowsImgenes1Click();
    void Documentos1Click();
    void Vdeosdeusuario1Click();
    void Msica1Click();
    // The add command stops at this many favourites.
    static constexpr int kMaxFavoritos = 499;

    // ---- Information panel ----
    // The histogram of the active tab, from the grid's thumbnail of the selected photo.
    void MuestraHistograma();
    // The capture data and the IPTC title, author and description of the selected photo.
    // With no photo selected both show nothing of any photo (empty histograms, "N/A").
    void MuestraInfoImagen();
    // A click on a histogram box opens the histogram window.
    void HistogramBox1Click();
    std::array<plat::HistogramBox*, 5> histogramBoxes() const;

    // ---- Language ----
    // The language choice window, modal; true when a language was chosen
    // (stored, and every window translated).
    bool Seleccion_Idioma();
    void Seleccindeidioma1Click();
    // Every window's texts in the active language; false when a window or
    // component of the translation table was missing, or the language could not be read.
    bool Traduce_Todo();

    // ---- Dropped files and folders ----
    // Local files and folders dropped on the window: one project is opened,
    // one GPX track goes to the GPX window, one folder is shown; other files
    // are copied into the folder on screen, never over a file.
    void WMDropFiles(const QList<QUrl>& urls);
    // The copies of dropped files, one after another off the interface thread.
    CopiaSoltados* Soltados = nullptr;

    // ---- Update check (Form15) ----
    // The start-up notice to the server, then (Buscar_Actualizaciones) the
    // version query; a newer version opens the update window. Nothing waits
    // for the server: the answers arrive while the window works.
    void Comprobar_Actualizaciones();

    // ---- Menu commands served by this window: other programs, about, updates, print, rename ----
    void Acercade2Click();
    void Buscaractualizaciones1Click();
    void Ayuda1Click();
    void Forodesoporte1Click();
    void ToolButton20Click();
    void AbrirconPhotoshop1Click();
    void Abrirconotroeditor1Click();
    void Abrirenelexplorador1Click();
    void ToolButton4Click();
    void Asistentedeimpresin1Click();
    // Renames the selected photo's file; its label, stars and place stay with it.
    void Renombrarimagenfsica1Click();
    // Hidden "Guardar configuración ...": writes an empty configuration file (*.qxc).
    void Importar1Click();
    // The name a configuration file is written under: ".qxc" appended unless it ends so (any letter case).
    static QString Nombre_Fichero_Configuracion(const QString& elegido);
    // The photos the print preview shows: the selected ones, else every photo of the grid.
    QStringList Fotos_Para_Imprimir() const;

    // ---- Tool windows ----
    // Every entry name a tool may register (menu entries, tool bar commands, buttons).
    static QStringList toolCommandNames();
    // This window's menu entry, tool bar command or pop-up entry of that name.
    // A name that names none is recorded in wiringFaults() and a harmless
    // stand-in comes back.
    QAction* menuEntry(const QString& name);
    // Names that were wired or registered but name no entry of this window.
    const QStringList& wiringFaults() const { return wiringFaults_; }

    // ---- Texts and messages ----
    // Translated text of a key (form number, object key).
    QString Texto(int form, const QString& key) const;
    // The program's message box: kind 0 information, 1 question (true = Yes), 3 error.
    bool Mensaje(const QString& title, const QString& text, int kind);
    // A system message box with the error icon (before the program's message box exists, and at close).
    void MensajeSistema(const QString& title, const QString& text);
    // Several lines at once in the debug memo.
    void Log(const QStringList& lines);

    // ---- Thumbnail grid: the only places that talk to ImageEnFolderMView1 ----
    // (with the grid calls above that the tool host uses)
    int gridSelectedCount() const;
    QStringList gridFiles() const;
    void gridSetFolder(const QString& folder);
    void gridClear();
    void gridAppend(const QString& path);
    void gridLockUpdate();
    void gridUnlockUpdate();
    void gridSetFileTypesMask(const QString& mask);
    void gridApplyLook();
    void gridSetThumbSize(QSize size, bool fastFilter);
    void gridSetLargeView(bool on);
    void gridApplySliderFilter();
    void gridReloadAll();
    void gridSelectAll();
    void gridSetFocus();
    // The grid has shown what it was given: status texts and info panel follow.
    void gridAllDisplayed();
    // More of the grid, for filling, selecting and reloading.
    void gridAppendAll(const QStringList& paths);
    // Selected photos in the order they were selected.
    QList<int> gridSelectedInOrder() const;
    qint64 gridFileSize(int index) const;
    // Paints the cell of `index` again (its overlays changed).
    void gridRepaintImage(int index);
    // A batch of changes on disk, under one update lock.
    void gridApplyFolderChanges(const QList<plat::FolderEvent>& events);

    // ---- Projects, recent projects and favourite folders: their wiring and helpers ----
    void setUpProjectCommands();
    void setUpRecentCommands();
    void setUpFavourites();
    // Clears the unsaved flag, writes the version when asked and copies the
    // catalogue onto target; false (reported, flag set again) when the copy failed.
    bool escribeProyecto(const QString& target, bool conVersion);
    // Asks for a project name to save to; empty when cancelled.
    QString pideNombreProyecto();
    // What was mended in an opened project's rows, one line per kind.
    QString textoFilasReparadas(const RowRepairs& reparadas) const;
    void abreProyectoReciente(int id);
    void abreCarpetaSistema(const QString& folder);

    void setUpFolderTree();
    void setUpInfoPanel();
    // The information panel with no photo: empty histograms, "N/A" capture data, no IPTC texts.
    void clearInfoPanel();
    void setUpMenus();
    // Registers the commands of this window's own entries (about, updates, other programs...).
    void setUpExternalCommands();
    // The translation pass's windows and the language entry's command.
    void setUpLanguage();
    void setUpDrops();
    // Opens the update window once no other modal window is in the way.
    void muestraActualizacion();
    // Tool commands start disabled; each is enabled and connected when a tool registers it.
    void disableToolCommands();
    void bindCommand(const QString& name);
    void refreshDrives();
    void updateFolderLabel();
    void onTreeFolderOpened(const QModelIndex& folder);
    void setFolderPickersEnabled(bool enabled);
    void updateStatusCounts();
    void updateSelectedLabel(); // Label8: how many photos are selected
    void showPhotoSize(int index); // Label10: the size of grid photo `index`; nothing for -1
    void startIndexing();
    void finishIndexing();
    bool recreateCatalog();
    void reportDatabaseError();
    void cierra(bool preguntar);
    void reportStartupDatabaseError();
    void openStartFolder();
    void openUsualStartFolder();
    int readIntSetting(const QString& column, int fallback, int min, int max);
    // The layout, the tool windows' settings and the last folder, at close.
    void writeSettingsAtClose(bool preguntar);
    void setStarPictures(int filled);

    QString directory_;
    // Files are changed in place (rewritten, deleted, renamed) only in the
    // folder on screen, whatever path reaches a writer.
    plat::InPlaceConfinement enCarpeta_;
    // The folder tree brings the current folder into view.
    plat::FolderTreeView* folderInTree_ = nullptr;
    bool pickingInTree_ = false;
    struct ToolSettings {
        std::function<void()> load;
        std::function<DbResult()> save;
    };
    std::vector<ToolSettings> toolSettings_;
    QPointer<PostServidor> consultaArranque_; // the start-up exchange with the update server
    QStringList wiringFaults_;
    // The information panel told, in a message box, of a photo it cannot
    // read since this folder was opened (once per opening: arrowing through
    // damaged photos must not open one box per photo).
    bool infoPanelToldUnreadable_ = false;
    std::unique_ptr<ToolHost> host_;
    // This run's owner lock over its scratch files in the temporary folder.
    std::unique_ptr<ScratchFiles> temporales_;
    QSet<QString> boundCommands_;
    bool inIndexingTick_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool closeDone_ = false; // the close's clean-up has run (closed_ is set as it starts)

    QSize gridThumbSize_{290, 300}; // the slider's size, restored after the large view
    bool gridFastFilter_ = false;   // and the slider's display filter with it
    // The folder holds more photos than the grid shows: the grid stays empty
    // (and the watching leaves it so) until it holds few enough again.
    bool rejillaSobreLimite_ = false;
    void setGridOverLimit(bool over);
    // Whether the grid follows a batch of folder watching: not while the
    // folder is over the limit, nor in the batch that takes it past it (the
    // grid is emptied). Once a folder over the limit holds few enough photos
    // again, the grid is filled from the catalogue in the next turn.
    bool gridFollowsLimit(const FolderBatch& batch);
    // Selects again the photos (paths) a batch of folder watching left in
    // the grid but took out of the selection, `current` as the current one.
    void keepSelection(const QStringList& selected, const QString& current);
    // The selection a batch took away with a photo that left the folder, and
    // what that batch left selected: given back when the photo comes back
    // under its name in a moment (FolderBatch::backAgain).
    QStringList seleccionIda_;
    QString actualIda_;
    QStringList seleccionQuedada_;
    void showGridUnderLimitAgain();
    bool refillQueued_ = false;
};

extern TForm1* Form1;
