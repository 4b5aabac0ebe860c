// What the main window does for the review window.
#include "mainwindow/Unit1.h"

#include "tools/review/Form3_Orvinta.h"

void TForm1::Pinta_Negro_Form3()
{
    if (Form3)
        Form3->Pinta_Negro();
}
