#include "mainwindow/RenombrarFoto.h"

#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "ui_RenombrarArchivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace RenombrarFoto {
namespace {

// Also a dangling link or a folder counts as existing.
bool existe(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString Limpia(const QString& nombre) { return nombre.trimmed(); }

QString RutaNueva(const QString& foto, const QString& nombre)
{
    return QFileInfo(foto).path() + QLatin1Char('/') + Limpia(nombre);
}

Problema Comprueba(const QString& foto, const QString& nombre, const std::function<bool(const QString&)>& esFoto)
{
    const QString limpio = Limpia(nombre);
    if (limpio.isEmpty())
        return Problema::Vacio;
    if (limpio == QLatin1String(".") || limpio == QLatin1String("..") || limpio.contains(QLatin1Char('/'))
        || limpio.contains(QChar(0)))
        return Problema::NoValido;
    if (limpio == QFileInfo(foto).fileName())
        return Problema::SinCambio;
    if (esFoto && !esFoto(limpio))
        return Problema::NoEsFoto;
    if (existe(RutaNueva(foto, limpio)))
        return Problema::Existe;
    return Problema::Ninguno;
}

QString Sidecar(const QString& foto)
{
    const QFileInfo info(foto);
    for (const char* ext : {".xmp", ".XMP"}) {
        const QString path = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(ext);
        if (path != foto && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace RenombrarFoto

DialogoRenombrar::DialogoRenombrar(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RenombrarArchivo>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(SQLiteTraductor::SQLiteTraductor_GetText(1, "RenombrarTitulo"));
    ui->Label1->setText(SQLiteTraductor::SQLiteTraductor_GetText(1, "RenombrarEtiqueta"));
    ui->Button1->setText(SQLiteTraductor::SQLiteTraductor_GetText(1, "RenombrarAceptar"));
    ui->Button2->setText(SQLiteTraductor::SQLiteTraductor_GetText(1, "RenombrarCancelar"));
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

DialogoRenombrar::~DialogoRenombrar() = default;

std::optional<QString> DialogoRenombrar::Pide(const QString& nombre)
{
    ui->Edit1->setText(nombre);
    // The name without its extension is what one usually changes.
    const qsizetype dot = nombre.lastIndexOf(QLatin1Char('.'));
    ui->Edit1->setSelection(0, dot > 0 ? dot : nombre.size());
    ui->Edit1->setFocus();
    setProperty(plat::kDialogTextProperty, nombre);
    if (plat::dialogs().execModal(this) != QDialog::Accepted)
        return std::nullopt;
    return ui->Edit1->text();
}
