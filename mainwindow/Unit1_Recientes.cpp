// The five recent projects of the "Archivo" menu, newest first, kept in the
// settings table ultimos_proyectos (ids 1..5, 1 the newest).
#include "mainwindow/Unit1.h"

#include "ui_Unit1.h"

#include <QFileInfo>

void TForm1::setUpRecentCommands()
{
    connect(ui->Proyecto11, &QAction::triggered, this, &TForm1::Proyecto11Click);
    connect(ui->NA1, &QAction::triggered, this, &TForm1::NA1Click);
    connect(ui->NA2, &QAction::triggered, this, &TForm1::NA2Click);
    connect(ui->NA3, &QAction::triggered, this, &TForm1::NA3Click);
    connect(ui->NA4, &QAction::triggered, this, &TForm1::NA4Click);
}

void TForm1::Add_Menu_Recientes(const QString& path)
{
    const DbResult added = settings().addRecentProject(path);
    if (added.error == DbError::Missing) {
        Log(QStringLiteral("Proyectos recientes: no existe ") + configPath());
        return;
    }
    if (!added) {
        Log(QStringLiteral("Proyectos recientes: ") + added.message);
        Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
    }
    Rellena_Submenu_Recientes();
}

void TForm1::Rellena_Submenu_Recientes()
{
    QAction* const entries[] = {ui->Proyecto11, ui->NA1, ui->NA2, ui->NA3, ui->NA4};
    for (int k = 1; k <= SettingsStore::kRecentProjects; ++k) {
        const QString path = settings().recentProject(k);
        // "&" in a path would otherwise mark a shortcut letter.
        entries[k - 1]->setText(path.isEmpty() ? QStringLiteral("N/A") : QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void TForm1::abreProyectoReciente(int id)
{
    // Read again at every click: the table, not the caption, is the truth.
    const QString path = settings().recentProject(id);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        Abrir_Proyecto(false, path);
    else
        Mensaje(QStringLiteral("Error"), Texto(1, QStringLiteral("MsgBoxNoExisteProyecto")), 3);
}

void TForm1::Proyecto11Click() { abreProyectoReciente(1); }
void TForm1::NA1Click() { abreProyectoReciente(2); }
void TForm1::NA2Click() { abreProyectoReciente(3); }
void TForm1::NA3Click() { abreProyectoReciente(4); }
void TForm1::NA4Click() { abreProyectoReciente(5); }
