#pragma once
// The EXIF viewer: every EXIF value of one photo as a two-column list, one
// row per placeholder the program knows. Shown modally from the review
// window (the photo shown there) and from the info panel (the grid's photo).
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui { class TForm9; }
class ToolHost;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    // Registers "Button12" (the grid's selected photo) and "exif.showFile" (a given photo).
    explicit TForm9(ToolHost& host, QWidget* parent = nullptr);
    ~TForm9() override;

    std::unique_ptr<Ui::TForm9> ui;

    // Modal, listing the photo at `path`.
    void MuestraFichero(const QString& path);
    // Fills the list for the photo at `path` (what showing does).
    void FormShow(const QString& path);
    // The photo listed.
    QString Fichero() const { return path_; }

    // The info panel's EXIF button: with photos in the grid, the selected one.
    void Button12Click();

private:
    ToolHost& host_;
    QString path_;
};

extern TForm9* Form9;
