// Project files: a project is a byte copy of the working catalogue. Opening
// copies it in and shows its folder; saving copies the catalogue out.
#include "mainwindow/Unit1.h"

#include "mainwindow/projects/Form14_Aplicando.h"
#include "mainwindow/projects/ProjectFile.h"
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/StorageTrouble.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kFiltroProyectos = QStringLiteral("Orvinta Project (*.qxp)");

} // namespace

void TForm1::setUpProjectCommands()
{
    const auto abrir = [this] { Abrir_Proyecto(true, QString()); };
    connect(ui->Abrirproyecto1, &QAction::triggered, this, abrir);
    connect(ui->ToolButton6, &QAction::triggered, this, abrir);
    const auto guardar = [this] { Guardar_Proyecto(2); };
    connect(ui->Guardarproyecto1, &QAction::triggered, this, guardar);
    connect(ui->ToolButton5, &QAction::triggered, this, guardar);
    const auto guardarComo = [this] { Guardar_Proyecto(1); };
    connect(ui->Guardarproyectocomo1, &QAction::triggered, this, guardarComo);
    connect(ui->ToolButton16, &QAction::triggered, this, guardarComo);
}

// ---- Opening ----

bool TForm1::Abrir_Proyecto(bool desdeDialogo, const QString& path)
{
    // Marks the user chose not to save go only with the catalogue that holds
    // them: an opening that ends with that catalogue still in use (no file
    // chosen, a file that is no project, ...) leaves them unsaved, as the
    // caption still says, and the next change of folder asks again.
    bool sinGuardar = false;
    bool guardadas = false;
    if (QFileInfo::exists(catalogPath())) {
        catalogue().readUnsaved(&sinGuardar);
        guardadas = Guardar_Proyecto(0);
    }
    // The catalogue in use now, told from one that takes its place below (a
    // reload of its marks, as the end of an indexing under the file dialog
    // does, leaves it the same catalogue).
    const quint64 catalogo = catalogue().generation();
    const auto siguenSinGuardar = qScopeGuard([&] {
        if (sinGuardar && !guardadas && catalogue().generation() == catalogo)
            reportFailure(catalogue().markUnsaved(), 5, QStringLiteral("MsgBox1"));
    });

    const QString fichero = desdeDialogo
        ? plat::dialogs().openFileName(this, ui->Abrirproyecto1->text(), Directory(), kFiltroProyectos)
        : path;
    if (fichero.isEmpty())
        return false;

    // Nothing that is not a sound catalogue may replace the one in use.
    const ProjectFileInfo proyecto = CatalogueService::readProjectFile(fichero);
    if (!proyecto.valid) {
        Log(QStringLiteral("Proyecto no válido: ") + fichero + QStringLiteral(" (") + proyecto.problem + QLatin1Char(')'));
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBoxProyectoNoValido")) + QLatin1Char('\n') + fichero, 3);
        return false;
    }

    bool abierto = false;
    // The folder as the file system knows it: "a/../b" is b.
    const QString carpeta = CarpetaDeFoto(QDir::cleanPath(proyecto.firstPath));
    if (ProcesosImagen::dirExists(carpeta)) {
        // No indexing of the old folder may write into the copy.
        const bool estabaIndexando = isIndexing();
        stopIndexing();
        // The project's values, never its own SQL, go into a fresh catalogue
        // (its marks included); rows that cannot be right are mended there
        // before it takes the place of the one in use (the project file itself
        // changes only when it is saved) and told once below; among them
        // every row of a file the folder on screen does not hold.
        RowRepairs reparadas;
        if (const DbResult copied = catalogue().importProject(fichero, carpeta, &reparadas); !copied) {
            Log(QStringLiteral("Proyecto no abierto: ") + fichero + QStringLiteral(" (") + copied.message + QLatin1Char(')'));
            QString texto = Texto(1, QStringLiteral("MsgBoxProyectoNoReparado")) + QLatin1Char('\n') + fichero;
            if (const QString trouble = storage_trouble::message(copied); !trouble.isEmpty())
                texto += QStringLiteral("\n\n") + trouble;
            Mensaje(QStringLiteral("Error"), texto, 3);
            if (estabaIndexando)
                bDirectoryListBox1Change(); // the old folder's catalogue was left half-built
            return false;
        }

        Load_QXP = true;
        if (!SetDirectory(carpeta)) {
            // The folder went away in between: the window shows its previous folder again.
            Load_QXP = false;
            bDirectoryListBox1Change();
            return false;
        }
        Path_Proyecto = fichero;
        setWindowTitle(Titulo_Ventana + QStringLiteral(" - ") + Path_Proyecto);
        if (reparadas.total() > 0) {
            Marca_Cambios_Sin_Guardar();
            Mensaje(QStringLiteral("Orvinta"), textoFilasReparadas(reparadas), 0);
        }

        bool leida = false;
        bool propia = false;
        QString version;
        catalogue().readVersion(&version);
        const int versionProyecto = version.toInt(&leida);
        const int versionPrograma = Version_Programa.toInt(&propia);
        if (leida && propia && versionProyecto < versionPrograma)
            Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox29")), 0);
        abierto = true;
    } else if (proyecto.rowsWithFolder == 0) {
        // Not one row says where the photos are (no rows, or rows without a
        // path or with a bare name): there is nothing to relocate from.
        Log(QStringLiteral("Proyecto sin carpeta: ") + fichero);
        Mensaje(QStringLiteral("Error"), Texto(1, QStringLiteral("MsgBoxProyectoSinCarpeta")) + QLatin1Char('\n') + fichero, 3);
        return false;
    } else {
        // The photos moved: the user names their folder and the project's paths
        // are rewritten to it. The catalogue in use is not touched until a
        // folder that exists is found, so cancelling leaves everything as it was.
        Mensaje(QStringLiteral("Info"), Texto(1, QStringLiteral("MsgBox29")), 2);
        QString nueva = plat::dialogs().existingDirectory(this, QString(), Directory());
        // Paths are rewritten into the folder named, never into the program's working folder.
        if (!nueva.isEmpty() && !QDir::isAbsolutePath(nueva)) {
            Log(QStringLiteral("Carpeta de reubicación no absoluta: ") + nueva);
            nueva.clear();
        }
        if (!nueva.isEmpty()) {
            if (Form14) {
                Form14->muestraReubicacion(QDir::cleanPath(nueva), fichero, int(proyecto.rows));
            } else {
                Log(QStringLiteral("La ventana de reubicación no existe"));
            }
            abierto = Abrir_Proyecto(false, fichero);
        }
    }
    Add_Menu_Recientes(fichero);
    return abierto;
}

QString TForm1::textoFilasReparadas(const RowRepairs& reparadas) const
{
    QString texto = Texto(1, QStringLiteral("MsgBoxProyectoCorregido"));
    const auto line = [&](int n, const char* key) {
        if (n > 0)
            texto += QStringLiteral("\n  • ") + QString::number(n) + QLatin1Char(' ') + Texto(1, QLatin1String(key));
    };
    line(reparadas.withoutPath, "ProyectoFilasSinRuta");
    line(reparadas.outsideFolder, "ProyectoFilasFueraDeCarpeta");
    line(reparadas.notPhotos, "ProyectoFilasNoFotos");
    line(reparadas.repeated, "ProyectoFilasRepetidas");
    line(reparadas.starsOutOfRange, "ProyectoEstrellasFuera");
    line(reparadas.unknownLabels, "ProyectoEtiquetasDesconocidas");
    return texto;
}

// ---- Saving ----

QString TForm1::pideNombreProyecto()
{
    const QString nombre =
        plat::dialogs().saveFileName(this, ui->Guardarproyectocomo1->text(), Directory(), kFiltroProyectos);
    return nombre.isEmpty() ? QString() : ConExtensionQxp(nombre);
}

bool TForm1::escribeProyecto(const QString& target, bool conVersion)
{
    // What the catalogue said before, to put back when no project received it.
    bool sinGuardarAntes = false;
    QString versionAntes;
    const DbResult flagRead = catalogue().readUnsaved(&sinGuardarAntes);
    const DbResult versionRead = catalogue().readVersion(&versionAntes);

    reportFailure(catalogue().markSaved(), 5, QStringLiteral("MsgBox1"));
    if (conVersion)
        reportFailure(catalogue().writeVersion(Version_Programa), 5, QStringLiteral("MsgBox1"));

    // Written beside the target and renamed over it: a full disk or a crash
    // leaves the previous project whole.
    const DbResult copied = catalogue().copyTo(target);
    if (copied)
        return true;

    Log(QStringLiteral("Guardar proyecto: ") + copied.message);
    // Unless the flag was known to be clear, the changes are still unsaved.
    if (flagRead && !sinGuardarAntes)
        catalogue().markSaved();
    else
        catalogue().markUnsaved();
    if (conVersion && versionRead)
        catalogue().writeVersion(versionAntes);
    Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox26")), 3);
    return false;
}

bool TForm1::Guardar_Proyecto(int modo)
{
    const auto descarta = [this] { reportFailure(catalogue().markSaved(), 5, QStringLiteral("MsgBox1")); };

    switch (modo) {
    case 2: { // Save
        if (Path_Proyecto.isEmpty())
            return Guardar_Proyecto(1);
        if (!escribeProyecto(Path_Proyecto, true))
            return false;
        setWindowTitle(Titulo_Ventana + QStringLiteral(" - ") + Path_Proyecto);
        Add_Menu_Recientes(Path_Proyecto);
        return true;
    }
    case 1: { // Save as
        const QString nombre = pideNombreProyecto();
        if (nombre.isEmpty())
            return false;
        // Overwriting stamps this program's version; a new file keeps the catalogue's.
        const bool existe = QFileInfo::exists(nombre);
        if (existe && !Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("QuestionBox2")), 1))
            return false;
        if (!escribeProyecto(nombre, existe))
            return false;
        Path_Proyecto = nombre;
        setWindowTitle(Titulo_Ventana + QStringLiteral(" - ") + Path_Proyecto);
        Add_Menu_Recientes(Path_Proyecto);
        return true;
    }
    case 0: { // offer to save before the catalogue is left
        // The caller replaces the catalogue next: a save that failed is offered
        // again, so changes go only when the user says so.
        for (;;) {
            bool sinGuardar = false;
            catalogue().readUnsaved(&sinGuardar);
            if (!sinGuardar)
                return false;
            if (!Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("QuestionBox1")), 1)) {
                descarta();
                return false;
            }
            const QString nombre = pideNombreProyecto();
            if (nombre.isEmpty()) {
                descarta();
                return false;
            }
            const bool existe = QFileInfo::exists(nombre);
            if (existe && !Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("QuestionBox2")), 1))
                return false;
            if (escribeProyecto(nombre, existe)) {
                Path_Proyecto.clear();
                setWindowTitle(Titulo_Ventana);
                Add_Menu_Recientes(nombre);
                return true;
            }
        }
    }
    default:
        return false;
    }
}
