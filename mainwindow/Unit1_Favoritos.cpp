// The favourite folders list under the folder tree.
#include "mainwindow/Unit1.h"

#include "services/ProcesosImagen.h"
#include "ui_Unit1.h"

#include <QFileInfo>

#include <sqlite3.h>

bool TForm1::Actualiza_Carpetas_Favoritas()
{
    ui->ListBox2->clear();
    // Read-only: the settings database is never created by the program.
    sqlite3* db = nullptr;
    if (!QFileInfo(configPath()).isFile()
        || sqlite3_open_v2(configPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Log(QStringLiteral("Favoritos: ") + (db ? QString::fromUtf8(sqlite3_errmsg(db)) : configPath()));
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT carpeta_alias FROM carpetas_favoritas ORDER BY orden", -1, &st, nullptr)
        == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
        ui->ListBox2->addItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    ok = ok && rc == SQLITE_DONE;
    if (!ok)
        Log(QStringLiteral("Favoritos: ") + QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (ok && ui->ListBox2->count() > 0)
        ui->ListBox2->setCurrentRow(0);
    return ok;
}
