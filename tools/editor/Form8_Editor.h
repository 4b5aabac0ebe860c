#pragma once
// The image editor, behind the grid's hidden "Editar imagen" entry: the
// selected photo with rulers and a navigator, a crop tool with an optional
// locked ratio, on-screen contrast, brightness and colour offsets, black and
// white with undo. It never saves: closing discards everything.
#include "services/ToolHost.h"
#include "tools/editor/EditorAdjustments.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QTimer>

#include <memory>
#include <vector>

namespace Ui { class TForm8; }

class TForm8 : public QDialog {
    Q_OBJECT
public:
    // Registers "Editar2".
    explicit TForm8(ToolHost& host, QWidget* parent = nullptr);
    ~TForm8() override;

    std::unique_ptr<Ui::TForm8> ui;
    QTimer Timer1; // loads the photo a moment after the window shows

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void SeleccionRatio();
    void ComboBox1Change();
    void Button4Click();
    void ImageEnView1ViewChange();
    void ImageEnView1ImageChange();
    void TrackBar1Change();
    void TrackBar6Change();
    void TrackBar2Change();
    void Button2Click();
    void Button3Click();
    void FormClose();
    // Crop tool on, or back to zooming; nothing in the window calls it.
    void StartCrop(bool on);
    // Applies the three channel bars; nothing in the window calls it.
    void CambiaCanalesOffSet();

    // The photo the last load was for, and whether it is on screen.
    const QString& Foto() const { return photo_; }
    bool Cargando() const { return loader_.isRunning(); }
    const editor::Adjustments& Ajustes() const { return adjust_; }
    // Steps "Deshacer" can take back.
    int PasosDeshacer() const { return int(history_.size()); }

    // The command of the hidden pop-up entry.
    void Mostrar();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void onLoaded();
    void applyEdit(const QImage& next);

    ToolHost& host_;
    QString photo_;
    QFutureWatcher<QImage> loader_;
    int loadGeneration_ = 0;
    editor::Adjustments adjust_;
    std::vector<QImage> history_;
};

extern TForm8* Form8;
