#pragma once
// The multi-photo map: every selected photo with a position as a marker on
// one map. It looks at the selected photos in time slices (the window keeps
// answering), lists those with a position, writes the multi-marker page and
// shows it. A marker or a listed photo opens the floating preview (TForm29).
// It also carries the grid's "GPS information" command: one photo goes to
// the review window and its GPS panel, several come here.
#include "geotag/multi/MultiPhotoScan.h"

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui { class TForm28; }
namespace maps { class MapView; }
class QPlainTextEdit;
class ToolHost;

class TForm28 : public QDialog {
    Q_OBJECT
public:
    explicit TForm28(ToolHost& host, QWidget* parent = nullptr);
    ~TForm28() override;

    std::unique_ptr<Ui::TForm28> ui;
    QTimer Timer1; // the scan
    QTimer Timer2; // markers added one by one (nothing starts it)

    // The grid commands "VerEditarinformacinGPS1" and "ToolButton17".
    void InformacionGps();
    // Shows the map of these photos modally.
    void Muestra(QStringList photos);

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();
    // The page's hidden input "idx_imagen" after a click on a marker.
    void WebBrowser1CommandStateChange(const QString& idxImagen);
    void ImageEnFolderMView1Click();

    maps::MapView* Mapa();
    QPlainTextEdit* HTML_FINAL() const;
    QString NombreMapa() const;
    const QList<gpsmulti::PhotoPosition>& Fotos() const { return fotos_; }
    bool Escaneando() const { return Timer1.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void TerminaEscaneo();
    void AbrePrevia(int index);
    void AddPhotoItem(const gpsmulti::PhotoPosition& photo);

    ToolHost& host_;
    QStringList seleccion_;
    gpsmulti::MultiPhotoScan scan_;
    QList<gpsmulti::PhotoPosition> fotos_;
    QString paginaInicio_;
    QString paginaMarcas_;
    QString paginaFin_;
    int i_timer2_ = 0;
    maps::MapView* mapa_ = nullptr;
    bool enPaso_ = false;
};

extern TForm28* Form28;
