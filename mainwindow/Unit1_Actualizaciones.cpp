// The start-up exchange with the update server: the notice, then the version
// query; a newer version opens the update window.
#include "mainwindow/Unit1.h"

#include "mainwindow/update/Form15b_Actualizador.h"
#include "mainwindow/update/IndyPHP_Control.h"

#include <QApplication>
#include <QTimer>

namespace {

// How often a waiting update window looks whether another window still holds the screen.
constexpr int kEsperaModalMs = 500;

} // namespace

void TForm1::Comprobar_Actualizaciones()
{
    if (consultaArranque_)
        return;
    consultaArranque_ = IndyPHP_Control::Monitor_Beta(Version_Programa, this, [this](int respuesta) {
        Log(QStringLiteral("Monitor_Beta: ") + QString::number(respuesta));
        if (!Buscar_Actualizaciones || closed_)
            return;
        consultaArranque_ = IndyPHP_Control::Get_QX64_Version(
            QLatin1String(IndyPHP_Control::kTextoArranque), this, [this](int version) {
                Log(QStringLiteral("Get_QX64_Version: ") + QString::number(version));
                if (version > Version_Programa.toInt())
                    muestraActualizacion();
            });
    });
}

void TForm1::muestraActualizacion()
{
    if (closed_ || !Form15 || Form15->isVisible())
        return;
    // The answer may come while the user answers another window: the offer waits its turn.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kEsperaModalMs, this, &TForm1::muestraActualizacion);
        return;
    }
    Form15->Mostrar();
}
