// The five recent projects of the "Archivo" menu, newest first, kept in the
// settings table ultimos_proyectos (ids 1..5, 1 the newest).
#include "mainwindow/Unit1.h"

#include "services/SQLiteControl.h"
#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"
#include "ui_Unit1.h"

#include <QFileInfo>

namespace {

constexpr int kRecientes = 5;

QString pathOfId(int id) { return QStringLiteral("SELECT path FROM ultimos_proyectos WHERE id=") + SqlText(QString::number(id)); }

QString updateOfId(int id, const QString& path)
{
    return QStringLiteral("UPDATE ultimos_proyectos SET path = ") + SqlText(path) + QStringLiteral(" WHERE id=")
        + SqlText(QString::number(id));
}

} // namespace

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
    if (!QFileInfo(configPath()).isFile()) {
        Log(QStringLiteral("Proyectos recientes: no existe ") + configPath());
        return;
    }
    {
        // One connection and one transaction: the list moves whole or not at all.
        sqlite_rows::Database db(configPath(), sqlite_rows::Database::Access::ReadWrite);
        const bool ok = db.inTransaction([&] {
            QString count;
            QString listed;
            if (!db.firstText(QStringLiteral("SELECT COUNT(*) FROM ultimos_proyectos"), &count)
                || !db.firstText(QStringLiteral("SELECT path FROM ultimos_proyectos WHERE path=") + SqlText(path), &listed))
                return false;
            // A listed project keeps its place (exact comparison, letter case counts).
            if (!listed.isEmpty())
                return true;
            // The new path on top, the others one place down; the fifth drops out.
            const int n = count.toInt();
            QStringList list{path};
            const int kept = n >= kRecientes ? kRecientes - 1 : n;
            for (int id = 1; id <= kept; ++id) {
                QString shifted;
                if (!db.firstText(pathOfId(id), &shifted))
                    return false;
                list.append(shifted);
            }
            const int updated = n >= kRecientes ? kRecientes : n;
            for (int id = 1; id <= updated; ++id)
                if (!db.exec(updateOfId(id, list[id - 1])))
                    return false;
            return n >= kRecientes
                || db.exec(QStringLiteral("INSERT INTO ultimos_proyectos (path) VALUES (") + SqlText(list[n]) + QLatin1Char(')'));
        });
        if (!ok) {
            Log(QStringLiteral("Proyectos recientes: ") + db.error());
            Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3);
        }
    }
    Rellena_Submenu_Recientes();
}

void TForm1::Rellena_Submenu_Recientes()
{
    QAction* const entries[] = {ui->Proyecto11, ui->NA1, ui->NA2, ui->NA3, ui->NA4};
    const bool haveConfig = QFileInfo(configPath()).isFile();
    for (int k = 1; k <= kRecientes; ++k) {
        QString path;
        if (haveConfig)
            path = SQLiteControl::SQLite_Query(configPath(), pathOfId(k));
        if (path == SQLiteControl::kFallo)
            path.clear();
        // "&" in a path would otherwise mark a shortcut letter.
        entries[k - 1]->setText(path.isEmpty() ? QStringLiteral("N/A") : QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void TForm1::abreProyectoReciente(int id)
{
    // Read again at every click: the table, not the caption, is the truth.
    QString path;
    if (QFileInfo(configPath()).isFile())
        path = SQLiteControl::SQLite_Query(configPath(), pathOfId(id));
    if (!path.isEmpty() && path != SQLiteControl::kFallo && QFileInfo(path).isFile())
        Abrir_Proyecto(false, path);
    else
        Mensaje(QStringLiteral("Error"), Texto(1, QStringLiteral("MsgBoxNoExisteProyecto")), 3);
}

void TForm1::Proyecto11Click() { abreProyectoReciente(1); }
void TForm1::NA1Click() { abreProyectoReciente(2); }
void TForm1::NA2Click() { abreProyectoReciente(3); }
void TForm1::NA3Click() { abreProyectoReciente(4); }
void TForm1::NA4Click() { abreProyectoReciente(5); }
