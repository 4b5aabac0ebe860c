// The photo picked in the grid: status texts, star buttons and information
// panel; the painting of marks and badges over every thumbnail; reloading
// thumbnails; the options command.
#include "mainwindow/Unit1.h"

#include "mainwindow/Overlays.h"
#include "mainwindow/PhotoBadges.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "platform/dialogs.h"
#include "services/CommandNames.h"
#include "services/ProcesosImagen.h"
#include "ui_Unit1.h"

#include <QPainter>

void TForm1::ImageEnFolderMView1ImageDraw(QPainter& painter, const QRect& cell, int index)
{
    // Everything here comes from memory: the marks copy, the label colours
    // held by the settings store and the badge facts found out in the background.
    const QString path = gridFileName(index);
    if (path.isEmpty())
        return;
    const PhotoMarks marks = catalogue().marksOf(path);
    overlays::Input input;
    input.cell = cell;
    input.path = path;
    input.puntos = marks.puntos;
    input.bandColor = settings().labelColorOf(marks.color);
    if (Insignias) {
        if (const std::optional<BadgeFacts> facts = Insignias->find(path)) {
            input.hasXmp = facts->hasXmp;
            input.hasGps = facts->hasGps;
        }
    }
    overlays::paintOverlays(painter, overlays::plan(input));
}

void TForm1::ImageEnFolderMView1ImageSelect(int index)
{
    if (gridSelectedCount() >= 2)
        return;
    if (gridImageCount() > 0 && index >= 0 && index < gridImageCount()) {
        showPhotoSize(index);
        ui->Label9->setText(QString::number(gridImageCount()) + QStringLiteral(" total "));
        updateSelectedLabel();
        // From the marks copy: a photo without a row simply shows no stars.
        const int puntos = catalogue().marksOf(gridFileName(index)).puntos;
        if (puntos >= 0 && puntos <= 5)
            setStarPictures(puntos);
    }
    // The information panel reads the file itself; the grid is not asked to
    // decode the full thumbnail here, so that stepping through photos never
    // waits for a decode.
    if (gridSelectedIndex() >= 0) {
        MuestraHistograma();
        MuestraInfoImagen();
    }
}

void TForm1::ImageEnFolderMView1SelectionChanging()
{
    updateSelectedLabel();
    // No photo selected any more (the grid emptied, or the last one deselected).
    if (gridSelectedIndex() < 0) {
        clearInfoPanel();
        showPhotoSize(-1);
    }
}

void TForm1::showPhotoSize(int index)
{
    ui->Label10->setText(index < 0 ? QString()
                                   : QLatin1Char('(') + ProcesosImagen::Transforma_bytes(gridFileSize(index)).trimmed()
                                         + QLatin1Char(')'));
}

void TForm1::Refrescarimagen1Click()
{
    if (gridSelectedCount() < 2) {
        gridUpdateImage(gridSelectedIndex());
        return;
    }
    for (int index : gridSelectedInOrder())
        gridUpdateImage(index);
}

void TForm1::Mostraropciones1Click()
{
    if (!Form2)
        return;
    if (plat::dialogs().execModal(Form2) == QDialog::Accepted && gridImageCount() > 0) {
        // Accept rebuilt the filter box and refilled the grid with every
        // photo: the box must say so rather than show its first colour.
        const QSignalBlocker quiet(ui->ColorBox1);
        ui->ColorBox1->setCurrentIndex(8);
    }
}

void TForm1::ImageEnFolderMView1KeyPress(QChar key)
{
    if (key == QChar(13))
        Comandos.run(cmd::kReviewShow);
}

void TForm1::ImageEnFolderMView1DblClick() { Comandos.run(cmd::kReviewShow); }
