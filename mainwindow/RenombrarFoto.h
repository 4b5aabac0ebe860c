#pragma once
// Renaming a photo of the grid: which new names are acceptable, the file's
// rename (its ".xmp" sidecar follows) and the small dialog that asks for it.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class RenombrarArchivo; }

namespace RenombrarFoto {

enum class Problema {
    Ninguno,
    SinCambio, // the same name: nothing to do
    Vacio,     // empty or only blanks
    NoValido,  // ".", "..", or holding "/" or a NUL character
    NoEsFoto,  // the grid would not show a file of that name
    Existe,    // something of that name is in the folder already
};

// The name as typed, without surrounding blanks.
QString Limpia(const QString& nombre);
// The full path the photo would get.
QString RutaNueva(const QString& foto, const QString& nombre);
// Whether `foto` may be renamed to `nombre`; `esFoto` says whether the grid shows a file name.
Problema Comprueba(const QString& foto, const QString& nombre, const std::function<bool(const QString&)>& esFoto);

// The photo's sidecar ("name.xmp" beside "name.jpg"), if there is one.
QString Sidecar(const QString& foto);

} // namespace RenombrarFoto

// Asks for the photo's new name, its old one offered for editing.
class DialogoRenombrar : public QDialog {
    Q_OBJECT
public:
    explicit DialogoRenombrar(QWidget* parent = nullptr);
    ~DialogoRenombrar() override;

    std::unique_ptr<Ui::RenombrarArchivo> ui;

    // Shows the dialog (through the dialogs door) on `nombre` with its base
    // name selected; the name typed, or nothing when cancelled.
    std::optional<QString> Pide(const QString& nombre);
};
