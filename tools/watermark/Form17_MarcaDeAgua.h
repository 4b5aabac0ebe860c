#pragma once
// The watermark window: a text or PNG watermark composed on a live preview
// of the first selected JPEG, then applied to every listed photo by the
// batch (tools/watermark), whose output place the options window chooses.
#include "services/ToolHost.h"
#include "tools/watermark/WatermarkBatch.h"
#include "tools/watermark/WatermarkSettings.h"

#include <QColor>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ui { class TForm17; }
class TForm18;

class TForm17 : public QDialog {
    Q_OBJECT
public:
    // Registers "ToolButton11" and "Marcadeagua1".
    explicit TForm17(ToolHost& host, QWidget* parent = nullptr);
    ~TForm17() override;

    std::unique_ptr<Ui::TForm17> ui;

    // ---- State of the window (reset at every showing where said) ----
    QString imagen;              // the photo on the preview
    int Estilo_Fuente = 0;       // bold 1, italic 2, underline 4; kept between showings
    QColor MyColor{255, 255, 0}; // text colour; yellow at every showing
    int Angulo = 0;              // PNG angle
    int radio_sombra = 10;       // soft-shadow radius
    int Indice = 0;              // photos the running batch has finished
    int Modo_Salida = 1;         // 1 other folder, 2 "WM_" prefix, 3 over the originals

    // ---- Events ----
    void FormCreate();
    void FormShow();
    void FormClose();
    // Draws the watermark on the preview of `imagen`.
    void Dibuja();
    void FileListBox1Click();
    void Button1Click();
    void Button14Click();
    void Button15Click();
    void PosicionClick(const QString& code); // Button4Click ... Button12Click
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void ComboBox3Change();
    void Button3Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void TrackBar1Change();
    void TrackBar2Change();
    void PageControl1Change();
    void Button13Click();
    void Button2Click();
    void Button16Click();

    // ---- For the options window ----
    // Starts the batch over every listed photo; false (after saying why) when it cannot start.
    bool IniciaLote(int modo, const QString& otraCarpeta);
    bool LoteEnMarcha() const { return batch_.isRunning(); }
    const watermark::BatchSummary& UltimoLote() const { return lastSummary_; }

    // The end message of a batch that left photos: how many, then each one
    // named with why, in the user's language.
    static QString FotosDejadas(const watermark::BatchSummary& summary);

    // The watermark as the controls describe it now.
    watermark::Settings Ajustes() const;
    // Full paths of the listed photos, in list order.
    const QStringList& Rutas() const { return rutas_; }
    // The preview shows `imagen` with its watermark (its photo was read).
    bool PreviewReady() const { return !previewBase_.isNull() && previewPath_ == imagen; }
    // The options window this one uses (Form18, or its own when Form18 does not exist).
    TForm18& Opciones();

    // The command of the tool button and the pop-up entry.
    void Mostrar();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void conectaControles();
    void loadPreview(const QString& path);
    void onPreviewLoaded();
    void composePreview();
    void onPhotoFinished(int index, const QString& target, bool ok, const QString& reason);
    void onBatchFinished(const watermark::BatchSummary& summary);
    void previewListedPhoto();
    void muestraColor();
    void marcaPosicion();
    void setEstilo(int bit, bool on);
    bool pideImagenPng() const;

    ToolHost& host_;
    QStringList rutas_;
    watermark::Batch batch_;
    watermark::BatchSummary lastSummary_;
    std::optional<ScopeGuard> ownWrites_;
    QImage previewBase_;
    QString previewPath_;
    QString loadingPath_;
    QFutureWatcher<QImage> previewLoad_;
    std::unique_ptr<TForm18> ownOptions_;
    bool closing_ = false;
};

extern TForm17* Form17;
