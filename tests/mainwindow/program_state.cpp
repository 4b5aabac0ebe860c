// The program-wide state of the main window's tests: every window's global,
// and the sort directions, the last drag and the project flag, which start
// as a fresh program has them.
#include "mainwindow/SplashScreen.h"
#include "mainwindow/Unit1.h"
#include "mainwindow/about/Form7_Acercade.h"
#include "mainwindow/external/Form10_DeteccionEditores.h"
#include "mainwindow/options/Form14_Opciones.h"
#include "mainwindow/projects/Form14_Aplicando.h"
#include "mainwindow/projects/Form20_InformacionProyecto.h"
#include "mainwindow/update/Form15b_Actualizador.h"
#include "tests/geotag/geotag_windows_state.h"
#include "tests/tools/tool_windows_state.h"

namespace {

using testing_support::listStartingValue;
using testing_support::listWindowGlobal;

const bool listed = testing_support::listToolWindows() && testing_support::listGeotagWindows()
                    && listWindowGlobal("Form1", Form1) && listWindowGlobal("Form2", Form2)
                    && listWindowGlobal("Form7", Form7) && listWindowGlobal("Form10", Form10)
                    && listWindowGlobal("Form14", Form14) && listWindowGlobal("Form15", Form15)
                    && listWindowGlobal("Form20", Form20) && listWindowGlobal("Form33", Form33)
                    && listStartingValue("Orden_Nombre_Imagen", Orden_Nombre_Imagen, false)
                    && listStartingValue("Orden_Tipo_Imagen", Orden_Tipo_Imagen, false)
                    && listStartingValue("Orden_Size_Imagen", Orden_Size_Imagen, false)
                    && listStartingValue("Orden_Creacion_Imagen", Orden_Creacion_Imagen, false)
                    && listStartingValue("Orden_Edicion_Imagen", Orden_Edicion_Imagen, false)
                    && listStartingValue("idx_origen", idx_origen, 0)
                    && listStartingValue("idx_destino", idx_destino, 0)
                    && listStartingValue("Load_QXP", Load_QXP, false);

} // namespace
