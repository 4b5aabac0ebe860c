// Layout controls of the main window: thumbnail size, large view, the folder
// and information panels, select-all and the debug panel.
#include "mainwindow/Unit1.h"

#include "ui_Unit1.h"

namespace {
// Handles the main window's layout controls. The thumbnail slider and the large-view box both go
// through the grid helpers. The panel toggles re-centre the selection and, while the large view is
// on, run its handler again so the one photo refills the changed viewport. The slider handler
// always leaves the large view first. Unticking the large view runs the slider handler, which
// restores the slider's size and filter. The folder panel comes back at this fixed width.
constexpr int kFolderPanelWidth = 259;
}

void TForm1::TrackBar1Change()
{
    {
        // Leaving the large view; its own handler would size the grid twice.
        const QSignalBlocker block(ui->CheckBox1);
        ui->CheckBox1->setChecked(false);
    }
    gridSetLargeView(false);
    // Positions outside 1..6 are clamped so the step table is indexed 0..5; a value of 0 reads
    // step 0 and 7 reads step 5.
    const int position = qBound(1, ui->TrackBar1->value(), 6);
    const ThumbSizeStep& step = kThumbSizeSteps[position - 1];
    gridSetThumbSize(QSize(step.width, step.height), step.fastFilter);
    gridCenterSelected();
    ui->Label3->setText(QString::number(step.height) + QStringLiteral(" px "));
    gridReloadAll();
    gridSetFocus();
}

void TForm1::CheckBox1Click()
{
    if (ui->CheckBox1->isChecked()) {
        gridSetLargeView(true);
        gridCenterSelected();
        gridReloadAll();
    } else {
        gridSetLargeView(false);
        TrackBar1Change();
    }
    gridSetFocus();
}

void TForm1::SpeedButton3Click()
{
    ui->Ventanadearchivos1->setChecked(false);
    ui->Panel1->setVisible(false);
    ui->SpeedButton3->setVisible(false);
    ui->SpeedButton4->setVisible(true);
    refreshDrives();
    gridCenterSelected();
    // The large view sizes its photo from the viewport, which hiding the panel widens, so the size
    // is worked out again.
    if (ui->CheckBox1->isChecked())
        CheckBox1Click();
}

void TForm1::SpeedButton4Click()
{
    ui->Ventanadearchivos1->setChecked(true);
    ui->Panel1->setFixedWidth(kFolderPanelWidth);
    ui->Panel1->setVisible(true);
    ui->SpeedButton3->setVisible(true);
    ui->SpeedButton4->setVisible(false);
    refreshDrives();
    gridCenterSelected();
    if (ui->CheckBox1->isChecked())
        CheckBox1Click();
}

void TForm1::Ventanadearchivos1Click()
{
    // A checked entry means the panel is shown, so the click hides it, and the reverse; each
    // button handler sets the check itself.
    if (ui->Ventanadearchivos1->isChecked())
        SpeedButton3Click();
    else
        SpeedButton4Click();
}

void TForm1::Ventanadeinformacin1Click()
{
    // The check is inverted here and then decides whether the panel is visible.
    const bool show = !ui->Ventanadeinformacin1->isChecked();
    ui->Ventanadeinformacin1->setChecked(show);
    ui->Panel6->setVisible(show);
    gridCenterSelected();
    if (ui->CheckBox1->isChecked())
        CheckBox1Click();
}

void TForm1::Seleccionartodo1Click()
{
    gridSelectAll();
    updateSelectedLabel();
}

void TForm1::PageControl2Change()
{
    if (gridImageCount() > 0)
        MuestraHistograma();
}

void TForm1::Button3Click() { ui->Memo1->clear(); }

void TForm1::Button4Click()
{
    // Expands the debug panel to 390 px; Button11 shrinks it back to 85.
    ui->Panel10->setFixedHeight(390);
    ui->Button4->setVisible(false);
    ui->Button11->setVisible(true);
}

void TForm1::Button11Click()
{
    ui->Panel10->setFixedHeight(85);
    ui->Button4->setVisible(true);
    ui->Button11->setVisible(false);
}

void TForm1::FormResize()
{
    refreshDrives();
    updateFolderLabel();
    gridCenterSelected();
}
