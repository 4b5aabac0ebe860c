#pragma once
// The colour filter window: one tick per colour label, with its swatch and
// its count, and Apply, which shows in the grid only the photos carrying one
// of the ticked labels. A small window on top of the others; while it is
// open the main window's single-colour filter box stays disabled.
#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui { class TForm11; }
class QCheckBox;
class QLabel;
class ToolHost;

class TForm11 : public QDialog {
    Q_OBJECT
public:
    // Registers "Button1" (the main window's colour filter button).
    explicit TForm11(ToolHost& host, QWidget* parent = nullptr);
    ~TForm11() override;

    std::unique_ptr<Ui::TForm11> ui;

    // Shows the window (not modal, on top).
    void Muestra();
    // Position, swatches, counts; disables the main window's colour box.
    void FormShow();
    // Codes of the labels applied last (the hidden list); empty after closing.
    QStringList Codigos() const;

    void Button1Click(); // Apply
    void Button2Click(); // close
    // Swatch n (1..8) clicked: its tick flips.
    void ImageClick(int n);
    // Unticks everything, ends the several-colour filter and gives the colour box back.
    void FormClose();

    QCheckBox* casilla(int n) const;
    QLabel* muestra(int n) const;
    QLabel* cuenta(int n) const;

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolHost& host_;
};

extern TForm11* Form11;
