// The language of the program: the language choice window at the first start
// and from its hidden menu entry, and the translation pass over every window.
#include "mainwindow/Unit1.h"

#include "mainwindow/Startup.h"
#include "platform/dialogs.h"
#include "platform/metadata/text_language.h"
#include "services/SQLiteTraductor.h"
#include "services/language/Form16_SeleccionLenguaje.h"

void TForm1::setUpLanguage()
{
    // The pass reaches the windows that start-up creates, through their globals;
    // the tip on show follows the language too, and so do the words the
    // metadata library explains codes with (shown in the EXIF values).
    SQLiteTraductor::SQLiteTraductor_SetVentanas(VentanaDeArranque, [] {
        if (Form1)
            Form1->muestraConsejo();
        meta::setTextLanguage(SQLiteTraductor::SQLiteTraductor_GetText(101, QStringLiteral("Idioma")));
    });
    Comandos.add(QStringLiteral("Seleccindeidioma1"), [this] { Seleccindeidioma1Click(); });
}

bool TForm1::Seleccion_Idioma()
{
    if (!Form16) {
        Log(QStringLiteral("Selección de idioma: la ventana no existe"));
        return false;
    }
    // OK stores the choice and translates every window; a close without it changes nothing.
    return plat::dialogs().execModal(Form16) == QDialog::Accepted;
}

void TForm1::Seleccindeidioma1Click() { Seleccion_Idioma(); }

bool TForm1::Traduce_Todo() { return SQLiteTraductor::SQLiteTraductor_Traduce_Todo(); }
