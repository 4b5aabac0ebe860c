#pragma once
// The GPX window: geotags the photos of a folder from a GPS track. It reads a
// GPX file, lists the JPEG photos of a folder with their capture times, and
// runs the analysis (the track indexed by time, then every photo looked up
// in it). Each photo that finds a point appears in the result view with its
// match state and position, next to the map and the track's elevation
// profile; the user may move a result on the map and then write every
// result into its photo (the apply window). Non-modal; closing it stops
// whatever it was doing.
#include "geotag/gpx/GpxAnalysis.h"
#include "geotag/gpx/GpxReader.h"
#include "geotag/gpx/PhotoScan.h"
#include "platform/folder_tree_view.h"
#include "platform/write_confinement.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui { class TForm27; }
namespace maps { class MapView; }
class QAction;
class QFileSystemModel;
class QMenu;
class ToolHost;
class TrackPointsModel;
class TracksModel;

class TForm27 : public QWidget {
    Q_OBJECT
public:
    explicit TForm27(ToolHost& host, QWidget* parent = nullptr);
    ~TForm27() override;

    std::unique_ptr<Ui::TForm27> ui;
    QMenu* PopupMenu1 = nullptr;        // the point list's menu
    QAction* AbrirficheroGPX1 = nullptr; // "Abrir fichero GPX"
    QTimer Timer1;         // loads the track once, 1000 ms after showing
    QTimer JvThreadTimer1; // indexing run
    QTimer JvThreadTimer2; // photo scan
    QTimer JvThreadTimer3; // matching run

    int n_waypoints = 0; // points of the loaded track
    int n_imagenes = 0;  // photos of the last finished scan

    // A photo that found a point, as the result view shows it.
    struct Resultado {
        QString path; // full path, fixed when the analysis started
        gpx::MatchState estado = gpx::MatchState::Exacta;
        QString lat;
        QString lon;
        std::optional<bool> conGps; // the photo's own GPS mark, read when first drawn
        QString textoInferior() const { return lat + QLatin1Char(' ') + lon; }
    };

    // ---- Entry points ----
    // Shows the window on this GPX file (the import command, a dropped file);
    // a window already open starts again on the new file.
    void AbreGPX(const QString& path);
    // The import command: the window's own file dialog, then AbreGPX.
    void ImportarficheroGPX1Click();

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void AbrirficheroGPX1Click();
    void Button1Click(); // "Analizar"
    void Button4Click(); // "Cancelar"
    void Button3Click(); // "Establecer GPS"
    void ImageEnFolderMView1ImageSelect(int index);
    void RadioButton1Click();
    void TrackBar2Change();
    void TrackBar1Change();
    void JvThreadTimer1Timer();
    void JvThreadTimer2Timer();
    void JvThreadTimer3Timer();

    // ---- The map ----
    // The one place where the map page is (re)loaded, centred on a position;
    // the LAT and LON labels show the centre.
    void GPX_WebHTML_Genera(const QString& lat, const QString& lon);
    // The map type and zoom the page is drawn with.
    QString TipoMapa() const;
    int ZoomMapa() const;
    // A click on the map, as the page's hidden inputs report it: the
    // selected result moves there and is marked as moved.
    void PosicionMapa(const QString& latValue, const QString& lngValue);
    // The map in WebBrowser1, made with the first page.
    maps::MapView* Mapa();

    // ---- State ----
    QString Directorio() const { return directorio_; }
    // Makes `folder` the tree's folder; a change starts a photo scan.
    bool SetDirectorio(const QString& folder);
    const gpx::GpxData& Track() const { return track_; }
    const QList<gpx::ScannedPhoto>& Fotos() const { return fotos_; }
    const QList<Resultado>& Resultados() const { return resultados_; }
    QString TextoEstado(gpx::MatchState estado) const;
    // Loading lasts until the track read is taken in (the read itself may end
    // a little earlier, on its own thread).
    bool Cargando() const { return Timer1.isActive() || leyendo_; }
    bool Escaneando() const { return JvThreadTimer2.isActive(); }
    bool Analizando() const { return JvThreadTimer1.isActive() || JvThreadTimer3.isActive(); }
    // The apply window wrote result `index` into its photo.
    void ResultadoEscrito(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpViews();
    // The texts this window makes itself (the photo list's column titles, the
    // start button), in the language of the moment.
    void TextosPropios();
    void TerminaCarga(const gpx::GpxData& data);
    // Forgets the loaded track: points, counts, root attributes.
    void VaciaTrack();
    // Forgets the results of the last analysis; "Establecer GPS" goes off.
    void VaciaResultados();
    void ActualizaBotonAnalizar();
    void Set_Imagen(const gpx::MatchResult& result);
    void FinalizaVista();
    void PonCuentaGeolocalizadas();
    void ParaAnalisis();
    void DibujaResultado(QPainter& painter, const QRect& cell, const QRect& thumbRect, int index);
    void AddPhotoItem(const gpx::ScannedPhoto& photo);
    void Mensaje(const QString& title, const QString& text, int kind);

    ToolHost& host_;
    QFileSystemModel* carpetas_ = nullptr;
    TrackPointsModel* puntos_ = nullptr;
    TrackPointsModel* puntosTrack_ = nullptr;
    TracksModel* tracks_ = nullptr;
    QString directorio_;
    // The folder picked here is chosen by the user: its photos take positions in place.
    plat::InPlaceFolderGrant carpetaElegida_;
    // The tree brings the folder into view, except one the user picked in it.
    plat::FolderTreeView* arbol_ = nullptr;
    bool eligiendoEnArbol_ = false;
    gpx::GpxData track_;
    QFutureWatcher<gpx::GpxData> lectura_;
    int carga_ = 0; // which load a finished read belongs to
    bool leyendo_ = false; // a read is under way or not taken in yet
    gpx::PhotoScan scan_;
    QList<gpx::ScannedPhoto> fotos_;         // the last finished scan
    QList<gpx::ScannedPhoto> fotosEnCurso_;  // the scan under way
    std::unique_ptr<gpx::GpxAnalysis> analisis_;
    QList<Resultado> resultados_;
    bool enPaso_ = false; // inside a run's tick (a message may open a nested loop)
    maps::MapView* mapa_ = nullptr;
};

extern TForm27* Form27;
