// Work of the main window that later parts of the program provide. Each
// says that it did nothing (false, and a line in the debug log), so no caller
// takes it for done.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"

bool TForm1::Pendiente_Seleccion_Idioma()
{
    Log(QStringLiteral("Selección de idioma: todavía no disponible"));
    return false;
}

bool TForm1::Pendiente_Traduce_Todo()
{
    Log(QStringLiteral("Traducción de ventanas: todavía no disponible"));
    return false;
}

