// The five recent projects of the "Archivo" menu.
#include "mainwindow/Unit1.h"

#include "services/SQLiteControl.h"
#include "services/SqlQuote.h"
#include "ui_Unit1.h"

#include <QFileInfo>

void TForm1::Rellena_Submenu_Recientes()
{
    QAction* const entries[] = {ui->Proyecto11, ui->NA1, ui->NA2, ui->NA3, ui->NA4};
    const bool haveConfig = QFileInfo(configPath()).isFile();
    for (int k = 1; k <= 5; ++k) {
        QString path;
        if (haveConfig)
            path = SQLiteControl::SQLite_Query(configPath(), QStringLiteral("SELECT path FROM ultimos_proyectos WHERE id=")
                                                                 + SqlText(QString::number(k)));
        if (path == SQLiteControl::kFallo)
            path.clear();
        entries[k - 1]->setText(path.isEmpty() ? QStringLiteral("N/A") : path);
    }
}
