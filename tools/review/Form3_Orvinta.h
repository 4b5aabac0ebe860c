#pragma once
// The review window ("Vision"): one photo of the grid at full window size
// with its capture data, stepped through with the keypad (+ and -, wrapping
// at both ends) and labelled there (keypad 1..8 or the swatches). The photo
// file is never written here; a label goes into the working catalogue.
#include "tools/review/ReviewPreloader.h"
#include "tools/review/ReviewStepper.h"

#include <QDialog>
#include <QRect>

#include <memory>

namespace Ui { class TForm3; }
namespace plat { class OpenGlPlace; }
class QLabel;
class ToolHost;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Registers the window's commands: "review.show", "ToolButton3",
    // "Abrirenmodovisin1", "review.showPath" and "review.showGps".
    explicit TForm3(ToolHost& host, QWidget* parent = nullptr);
    ~TForm3() override;

    std::unique_ptr<Ui::TForm3> ui;

    // ---- Showing ----
    // Modal on grid item `index` (nothing selected: the first photo).
    void MuestraModal(int index);
    // Not modal, on grid item `index` (the main window's GPS command).
    void MuestraNoModal(int index);
    // Prepares the window for grid item `index`: swatches, the photo.
    void FormShow(int index);

    // ---- The photo shown ----
    // Grid index of the photo shown; -1 with an empty grid.
    int INDICE() const { return stepper_.index(); }
    // Its full path; empty for none.
    QString Ruta_Imagen() const { return stepper_.path(); }
    // Shows grid item `index` (the view, the position, the colour bar, the capture data).
    bool Carga_Imagen(int index);
    // The capture-data panel from what was read of the photo shown.
    void Muestra_Metadatos(const review::ReviewFrame& frame);
    // Gives the photo shown this label (one of the eight codes).
    void Set_BDD_Color_QX(const QString& code);
    // The colour the bottom bar shows.
    QColor colorBarra() const { return barColour_; }
    // True while the photo shown is still being read.
    bool cargando() const { return waitingFor_ == stepper_.path() && !waitingFor_.isEmpty(); }
    // True while the photos beside it are still being read ahead.
    bool leyendoAdelante() const { return preloader_.isBusy(); }

    // ---- Swatches ----
    // The seven COLORn swatches from the settings store's colours (also when
    // the store's colours are loaded or saved).
    void Pinta_Muestras_Color();
    // The no-label swatch (Image4) in the fixed no-label colour.
    void Pinta_Negro();

    // ---- Handlers ----
    // A key: Esc closes, keypad + / - step, keypad 1..8 label. True when it was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SpeedButton1Click(); // next photo
    void SpeedButton2Click(); // previous photo
    // Swatches, in the user's order 1..8.
    void Image4Click();
    void Image5Click();
    void Image2Click();
    void Image3Click();
    void Image1Click();
    void Image7Click();
    void Image8Click();
    void Image9Click();
    void Button4Click(); // turn the view +90
    void Button5Click(); // turn the view -90
    void Button6Click(); // hide the side panels and the status bar
    void Button7Click(); // fit
    void ImageEnView1DblClick(); // panels back, fit
    void ImageEnView1Click();    // automatic fitting off
    void CheckBox1Click();       // grey preview
    void Button1Click();         // print preview
    void Button2Click();         // EXIF viewer
    void Button9Click();         // IPTC editor
    // The GPS command: the GPS panel over this window for the photo shown
    // (through "gps.panel.show"). Also run by the main window's GPS command.
    void Button3Click();
    void Button8Click();         // close
    void FormClose();

    // ---- For the GPS panel ----
    // Where the photo is on screen (global coordinates): the panel sits over its lower-left corner.
    QRect areaFoto() const;
    // The map page's place behind the photo; the GPS panel brings it in front and back.
    QWidget* areaMapa() const;
    void muestraMapa(bool on);
    // The GPS panel deleted the photo's GPS data: its position here goes empty.
    void borraPosicionGps();

signals:
    // The GPS panel must close: the window steps to another photo or closes.
    void cierraPanelGps();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCommands();
    // The place of the GPS panel's map, made before the window first shows
    // (when the program has the panel).
    void preparaMapa();
    void maximiza();
    void step(bool forward);
    void onFrameReady(const QString& path);
    void showFrame(const review::ReviewFrame& frame);
    void showLoading();
    // Starts reading the neighbours of the photo shown.
    void readAhead();
    // Reads the photo shown with all its pixels, for a zoom past the screen's picture.
    void leeDetalle();
    void paintBar(const QColor& colour);
    // The size pictures are decoded for: the screen's, in device pixels.
    QSize decodeBox() const;
    void error(int form, const QString& key);
    QLabel* swatchAt(int position) const;

    ToolHost& host_;
    review::ReviewStepper stepper_;
    review::ReviewPreloader preloader_;
    QString waitingFor_; // the photo shown whose frame is not ready yet
    QColor barColour_;
    plat::OpenGlPlace* mapa_ = nullptr; // where the GPS panel puts its map
};

extern TForm3* Form3;
