#pragma once
// The GPS panel: lies over the lower left corner of the review window's
// photo while the review window's map shows the photo's position. It shows
// the photo's thumbnail and position; the user picks a new position with a
// click on the map, searches an address or coordinates, saves the position
// into the photo, goes back to the stored one, deletes the photo's GPS data
// or opens the position on a public map site. Non-modal; closing it with an
// edited position offers to save it.
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace Ui { class TForm26; }
namespace maps { class MapView; }
class QPlainTextEdit;
class ToolHost;

class TForm26 : public QDialog {
    Q_OBJECT
public:
    // What the panel uses of the review window.
    struct Revision {
        QPointer<QWidget> window;  // the review window: the panel lies over it
        QPointer<QWidget> browser; // the place it gives the map
        // Where its photo is on screen (global coordinates); none: the whole window.
        std::function<QRect()> areaFoto;
        // Brings the map in front of the photo (true) or the photo back (false).
        std::function<void(bool)> muestraMapa;
        // The photo's GPS data was deleted: the window stops showing its position.
        std::function<void()> borraPosicion;
    };
    // The program's review window as the panel uses it.
    static Revision RevisionDeVision();

    explicit TForm26(ToolHost& host, QWidget* parent = nullptr);
    ~TForm26() override;

    // Where "gps.panel.show" finds the review window (the program's review
    // window unless a test gives another).
    std::function<Revision()> ladoRevision;

    std::unique_ptr<Ui::TForm26> ui;

    // ---- Entry points ----
    // Shows the panel for this photo beside this review window (the review
    // window's GPS button, through the command "gps.panel.show").
    void Muestra(const Revision& revision, const QString& photo);

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    void Button1Click(); // "Guardar"
    void Button2Click(); // "Navegador"
    void Button3Click(); // "Restablecer"
    void Button4Click(); // "Borrar GPS"
    void Button5Click(); // "Buscar direc."
    void Button6Click(); // "Buscar"
    void Button7Click(); // "Ocultar"
    void RadioButton1Click();
    void TrackBar1Change();
    void ImageEnView1Click();

    // ---- The map ----
    // Writes the map page for (lat, lon) with the panel's map type and zoom
    // and shows it in the review window's map.
    void EscribeMapa(const QString& lat, const QString& lon);
    // A click on the map, as the page's hidden inputs report it: a position
    // that differs from the panel's becomes its current position.
    void PosicionMapa(const QString& latValue, const QString& lngValue);
    maps::MapView* Mapa() const { return mapa_; }
    QPlainTextEdit* HTML_FINAL() const;
    QString TipoMapa() const;
    // Puts the panel over the lower left corner of the review window's photo.
    void Coloca();

    QString Foto() const { return foto_; }
    const Revision& LadoRevision() const { return revision_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MuestraMapa(bool mapa);
    void LeePosicion(QString* lat, QString* lon) const;
    void MuestraEtiquetasGuardadas();
    void Guardar();

    ToolHost& host_;
    Revision revision_;
    QString foto_;
    maps::MapView* mapa_ = nullptr;
    bool cerrando_ = false;
};

extern TForm26* Form26;
