#include "mainwindow/external/DeteccionEditores.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace DeteccionEditores {
namespace {

struct Entrada {
    QString nombre;
    QString exec;
};

// The "Name" and "Exec" of the [Desktop Entry] group; nullopt when unreadable.
std::optional<Entrada> leeEntrada(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Entrada entrada;
    bool enGrupo = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            enGrupo = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!enGrupo)
            continue;
        if (line.startsWith(QLatin1String("Name=")))
            entrada.nombre = line.mid(5).trimmed();
        else if (line.startsWith(QLatin1String("Exec=")))
            entrada.exec = line.mid(5).trimmed();
    }
    return entrada;
}

// Which editor an entry is, by its file name or its name: "PHOTOSHOP", "GIMP" or empty.
QString editor(const QString& path, const Entrada& entrada)
{
    const QString base = QFileInfo(path).completeBaseName().toLower();
    const QString nombre = entrada.nombre.toLower();
    if (base.contains(QLatin1String("photoshop")) || nombre.contains(QLatin1String("photoshop")))
        return QStringLiteral("PHOTOSHOP");
    if (base.contains(QLatin1String("gimp")) || nombre.startsWith(QLatin1String("gimp")))
        return QStringLiteral("GIMP");
    return {};
}

} // namespace

QStringList CarpetasAplicaciones() { return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation); }

Resultado EnumInstalledSoftware(const QStringList& carpetas)
{
    Resultado resultado;
    bool algunaLeida = false;
    for (const QString& carpeta : carpetas) {
        if (!QFileInfo(carpeta).isDir() || !QFileInfo(carpeta).isReadable())
            continue;
        algunaLeida = true;
        QStringList entradas;
        QDirIterator it(carpeta, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            entradas << it.next();
        entradas.sort();
        for (const QString& path : entradas) {
            resultado.lineas << path;
            const std::optional<Entrada> entrada = leeEntrada(path);
            if (!entrada)
                return resultado; // ok stays false
            const QString nombre = editor(path, *entrada);
            if (nombre.isEmpty())
                continue;
            resultado.lineas << nombre + QStringLiteral(" ENCONTRADO") << entrada->exec;
            std::printf("%s ENCONTRADO\n%s\n", qPrintable(nombre), qPrintable(entrada->exec));
        }
    }
    resultado.ok = algunaLeida;
    return resultado;
}

} // namespace DeteccionEditores
