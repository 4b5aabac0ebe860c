// Commands of the main window that no tool window serves: the about and
// update windows, help and forum pages, other programs for a photo, the file
// manager, the print preview, renaming a photo and the configuration export.
// They are registered like the tools' commands, so their entries are enabled
// by the same registration.
#include "mainwindow/Unit1.h"

#include "mainwindow/ImpresionFotos.h"
#include "mainwindow/about/Form7_Acercade.h"
#include "mainwindow/external/ProgramasExternos.h"
#include "mainwindow/update/Form15b_Actualizador.h"
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "tools/common/PrintFile.h"

#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

void TForm1::setUpExternalCommands()
{
    const auto add = [this](const char* name, void (TForm1::*handler)()) {
        Comandos.add(QLatin1String(name), [this, handler] { (this->*handler)(); });
    };
    add("Acercade2", &TForm1::Acercade2Click);
    add("Buscaractualizaciones1", &TForm1::Buscaractualizaciones1Click);
    add("Ayuda1", &TForm1::Ayuda1Click);
    add("Forodesoporte1", &TForm1::Forodesoporte1Click);
    add("ToolButton20", &TForm1::ToolButton20Click);
    add("AbrirconPhotoshop1", &TForm1::AbrirconPhotoshop1Click);
    add("Abrirconotroeditor1", &TForm1::Abrirconotroeditor1Click);
    add("Abrirenelexplorador1", &TForm1::Abrirenelexplorador1Click);
    add("Renombrarimagenfsica1", &TForm1::Renombrarimagenfsica1Click);
    add("ToolButton4", &TForm1::ToolButton4Click);
    add("Informacindeproyecto1", &TForm1::Asistentedeimpresin1Click);
    add("Importar1", &TForm1::Importar1Click);
}

// ---- Windows of this program ----

void TForm1::Acercade2Click()
{
    if (Form7)
        Form7->Mostrar();
}

void TForm1::Buscaractualizaciones1Click()
{
    if (Form15)
        Form15->Mostrar();
}

// ---- The maker's web pages ----

void TForm1::Ayuda1Click() { ProgramasExternos::AbreWeb(ProgramasExternos::Web(QStringLiteral("/blog"))); }

void TForm1::Forodesoporte1Click() { ProgramasExternos::AbreWeb(ProgramasExternos::Web(QStringLiteral("/foro"))); }

void TForm1::ToolButton20Click() { Forodesoporte1Click(); }

// ---- Other programs for the selected photo ----

void TForm1::AbrirconPhotoshop1Click()
{
    if (!ProcesosImagen::IsPhotoshopInstalled())
        return;
    const int index = gridSelectedIndex();
    if (index >= 0)
        ProgramasExternos::AbreConPhotoshop(gridFileName(index));
}

void TForm1::Abrirconotroeditor1Click()
{
    const int index = gridSelectedIndex();
    if (index >= 0)
        ProgramasExternos::AbreConEscritorio(gridFileName(index));
}

void TForm1::Abrirenelexplorador1Click()
{
    // The selected photo's folder; with nothing selected, the folder on screen.
    const int index = gridSelectedIndex();
    const QString folder = index >= 0 ? QFileInfo(gridFileName(index)).path() : Directory();
    if (!folder.isEmpty())
        ProgramasExternos::AbreConEscritorio(folder);
}

// ---- Print preview ----

QStringList TForm1::Fotos_Para_Imprimir() const
{
    QStringList fotos;
    const QList<int> selected = gridSelectedSorted();
    if (selected.isEmpty()) {
        fotos = gridFiles();
    } else {
        for (int index : selected)
            fotos << gridFileName(index);
    }
    return fotos;
}

void TForm1::ToolButton4Click()
{
    const QStringList fotos = Fotos_Para_Imprimir();
    if (fotos.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The print job is named after the selected photo; a print to a file goes beside it.
    printer.setDocName(gridFileName(gridSelectedIndex()));
    print_file::proposePdf(printer, printer.docName().isEmpty() ? fotos.first() : printer.docName());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // Room for a page that can be read.
    preview.resize(qMax(900, width() * 8 / 10), qMax(700, height() * 9 / 10));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [fotos](QPrinter* target) { ImpresionFotos::PintaPaginas(target, fotos); });
    plat::dialogs().execModal(&preview);
}

void TForm1::Asistentedeimpresin1Click() { ToolButton4Click(); }
