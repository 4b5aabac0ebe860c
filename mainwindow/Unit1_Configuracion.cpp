// The hidden configuration export: an empty configuration file (*.qxc) with
// the tables of the label colours and the favourite folders.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/SQLiteControl.h"
#include "ui_Unit1.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString kFiltroConfiguracion = QStringLiteral("Orvinta Configuration File (*.qxc)");

const char* const kTablas[] = {
    "CREATE TABLE COLORES (Id INTEGER PRIMARY KEY, NOMBRE_COLOR VARCHAR, HEX_COLOR VARCHAR)",
    "CREATE TABLE CARPETAS_FAVORITAS (Id INTEGER PRIMARY KEY, Orden INTEGER, Carpeta_Alias TEXT, Carpeta_Path TEXT)",
};

// Anything of that name, a dangling link included.
bool existe(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString TForm1::Nombre_Fichero_Configuracion(const QString& elegido)
{
    const QString name = QFileInfo(elegido).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension.toUpper() != QLatin1String(".QXC"))
        return elegido + QStringLiteral(".qxc");
    return elegido;
}

void TForm1::Importar1Click()
{
    const auto errorBDD = [this] { Mensaje(QStringLiteral("Error"), Texto(5, QStringLiteral("MsgBox1")), 3); };
    for (;;) {
        const QString elegido = plat::dialogs().saveFileName(this, ui->Importar1->text(), Directory(), kFiltroConfiguracion);
        if (elegido.isEmpty())
            return;
        const QString fichero = Nombre_Fichero_Configuracion(elegido);
        plat::ShowMessage(fichero);

        if (existe(fichero)) {
            if (!Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBox39")), 1))
                continue; // another name
            // An old file that stays must not receive the new tables.
            if (!QFile::remove(fichero)) {
                errorBDD();
                return;
            }
        }

        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(fichero).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK) {
            errorBDD();
            return;
        }
        for (const char* tabla : kTablas)
            if (!SQLiteControl::SQLite_Exec(fichero, QLatin1String(tabla)))
                errorBDD();
        return;
    }
}
