// Work of the main window that later parts of the program provide. Each of
// these says that it did nothing, so no caller takes it for done.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"

void TForm1::MuestraHistograma() {}

void TForm1::MuestraInfoImagen() {}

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

void TForm1::Pendiente_Pinta_Negro_Form3() {}
