#pragma once
// The main window: folder tree and favourites on the left, the thumbnail grid
// in the centre, the information panel on the right. It owns the working
// catalogue of the folder on screen and the settings of its layout.
#include "mainwindow/FolderFileList.h"
#include "mainwindow/FolderIndexer.h"

#include <QMainWindow>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

namespace Ui { class TForm1; }
class QFileSystemModel;
class QMenu;
class QModelIndex;

// Set by the project opening just before it moves the folder tree: the next
// folder change uses the catalogue copied in instead of rebuilding it.
extern bool Load_QXP;

// The 47 image types the catalogue and the grid list.
inline const QString kFileListMask = QStringLiteral(
    "*.psd;*.tif;*.tiff;*.JPG;*.JPEG;*.CR2;*.3fr;*.arw;*.bay;*.bmq;*.cap;*.cine;*.crw;*.cs1;*.dc2;*.dcr;*.dng;"
    "*.drf;*.dsc;*.erf;*.fff;*.hdr;*.ia;*.iiq;*.k25;*.kc2;*.kdc;*.mdc;*.mef;*.mos;*.mrw;*.nef;*.nrw;*.orf;*.pef;"
    "*.ptx;*.pxn;*.qtk;*.raf;*.raw;*.rdc;*.rw2;*.rwz;*.sr2;*.srf;*.sti;*.x3f");
inline const QString kGridFileTypesMask = QStringLiteral(
    "psd,tif,tiff,JPG,JPEG,CR2,3fr,arw,bay,bmq,cap,cine,crw,cs1,dc2,dcr,dng,drf,dsc,erf,fff,hdr,ia,iiq,k25,kc2,"
    "kdc,mdc,mef,mos,mrw,nef,nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwz,sr2,srf,sti,x3f");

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
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- Members (constants of the build are const) ----
    QString Nombre_BDD_Trabajo;   // file name of the working catalogue in the temporary folder
    QString Nombre_Mapa;          // file name of the temporary map page
    int Indice_Arrastre_Favorito = 0;
    const QString Version_Programa = QStringLiteral("120");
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

    // ---- Current folder (the folder tree's Directory) ----
    // The folder shown; never ends in "/" except the root.
    QString Directory() const { return directory_; }
    // Moves the folder tree there and runs the folder change (also for the
    // same folder while a project's catalogue waits in Load_QXP). False for a
    // folder that does not exist; nothing changes then.
    bool SetDirectory(const QString& folder);

    // ---- Working catalogue ----
    QString catalogPath() const; // temporary folder + Nombre_BDD_Trabajo
    QString configPath() const;  // the settings database
    // Single-value query on the catalogue; "FALLO!" (without ending the
    // program) when the catalogue file is missing.
    QString catalogQuery(const QString& statement, QString* second = nullptr);
    // One statement on the catalogue; false when it failed or the file is missing.
    bool catalogExec(const QString& statement);
    bool isIndexing() const { return Indexador.running(); }
    // Ends a running indexing without writing anything more of it.
    void stopIndexing();

    // ---- Lifecycle ----
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer2Timer();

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

    // ---- Grid filling and colour counts (filled in by the grid filling) ----
    void Actualiza_ColorBox();
    bool Init_Conversion(bool porColor, bool porPuntos, const QString& color);

    // ---- Parts of the window built later: each says so instead of pretending ----
    // Offer to save (0), save as (1), save (2). True only when a project file was written.
    bool Guardar_Proyecto(int modo);
    // Opens a project file; true when it was opened.
    bool Abrir_Proyecto(bool desdeDialogo, const QString& path);
    void Rellena_Submenu_Recientes();
    // Reloads the favourites list; false after a database error (already reported).
    bool Actualiza_Carpetas_Favoritas();
    void MuestraHistograma();
    void MuestraInfoImagen();
    // First-run language choice; false while the language window is not built.
    bool Pendiente_Seleccion_Idioma();
    // Translation pass over every window; false while it is not built.
    bool Pendiente_Traduce_Todo();
    // Start-up ping and update check; false while the server exchange is not built.
    bool Pendiente_Comprobar_Actualizaciones();
    // The review window paints its no-label swatch; nothing to paint before it exists.
    void Pendiente_Pinta_Negro_Form3();
    // The import window's program path (its Edit1), kept here until that window exists.
    QString Pendiente_Ruta_Programa_Importacion() const { return importProgramPath_; }
    void Pendiente_Pon_Ruta_Programa_Importacion(const QString& path) { importProgramPath_ = path; }

    // ---- Texts and messages ----
    // Translated text of a key (form number, object key).
    QString Texto(int form, const QString& key) const;
    // The program's message box: kind 0 information, 1 question (true = Yes), 3 error.
    bool Mensaje(const QString& title, const QString& text, int kind);
    // A system message box with the error icon (before the program's message box exists, and at close).
    void MensajeSistema(const QString& title, const QString& text);
    // One line in the debug memo.
    void Log(const QString& line);

    // ---- Thumbnail grid: the only places that talk to ImageEnFolderMView1 ----
    int gridImageCount() const;
    int gridSelectedCount() const;
    QString gridFileName(int index) const;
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
    void gridReloadAll();
    void gridCenterSelected();
    void gridSelectAll();
    void gridSetFocus();
    // The grid has shown what it was given: status texts and info panel follow.
    void gridAllDisplayed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpFolderTree();
    void setUpMenus();
    void disableCommandsOfLaterParts();
    void refreshDrives();
    void showFolderInTree(const QString& folder);
    void updateFolderLabel();
    void onTreeCurrentChanged(const QModelIndex& current);
    void setFolderPickersEnabled(bool enabled);
    void updateStatusCounts();
    void startIndexing();
    void finishIndexing();
    bool recreateCatalog();
    void reportDatabaseError();
    void reportStartupDatabaseError();
    void openStartFolder();
    void openUsualStartFolder();
    int readIntSetting(const QString& column, int fallback, int min, int max);
    QString readTextSetting(const QString& column);
    void writeSetting(const QString& statement);
    void setStarPictures(int filled);

    QString directory_;
    QString importProgramPath_;
    bool syncingTree_ = false;
    bool inIndexingTick_ = false;
    bool shown_ = false;
    bool closed_ = false;

    QSize gridThumbSize_{290, 300}; // the slider's size, restored after the large view
};

extern TForm1* Form1;
