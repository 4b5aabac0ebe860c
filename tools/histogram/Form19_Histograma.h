#pragma once
// The histogram window: seven histograms of the grid's selected photo (of its
// thumbnail): a large one whose channel and drawing style the user picks, and
// six fixed small ones (red, green, blue, none, all four together, hue).
// Grey is the ITU-R BT.601 luma (0.299 R + 0.587 G + 0.114 B); hue is the HSV
// hue of every pixel that has one, 0..359 degrees spread over 256 levels.
#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui { class TForm19; }
namespace plat { class HistogramBox; }
class ToolHost;

class TForm19 : public QDialog {
    Q_OBJECT
public:
    // Registers "VerHistogramas1" (the pop-up entry and the info panel's boxes).
    explicit TForm19(ToolHost& host, QWidget* parent = nullptr);
    ~TForm19() override;

    std::unique_ptr<Ui::TForm19> ui;

    // Modal, when at least one photo is selected.
    void Muestra();
    // The large box back to grey, every box cleared and counted from the selected photo.
    void FormShow();
    // Every box counted again (the window changed size).
    void FormResize();

    void Button1Click(); // grey
    void Button2Click(); // red
    void Button3Click(); // green
    void Button4Click(); // blue
    void Button5Click(); // red, green, blue and grey
    void RadioButton1Click(); // bars
    void RadioButton2Click(); // lines
    void RadioButton3Click(); // filled lines

    plat::HistogramBox* caja(int n) const;
    // The picture measured: the selected photo's thumbnail (null when there is none).
    const QImage& imagen() const { return image_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLargeChannels(int channels);
    void computeAll();

    ToolHost& host_;
    QImage image_;
};

extern TForm19* Form19;
