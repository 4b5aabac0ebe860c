// Translated texts and messages of the main window.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/Form6_MsgBox.h"
#include "services/SQLiteTraductor.h"

QString TForm1::Texto(int form, const QString& key) const { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

bool TForm1::Mensaje(const QString& title, const QString& text, int kind)
{
    if (Form6) {
        Form6->MsgBox(title, text, kind);
        return kind == 1 && Form6->Respuesta;
    }
    // While the window is created the program's message box does not exist yet.
    if (kind == 1)
        return plat::dialogs().messageBox(this, title, text, plat::MessageIcon::Question,
                                          QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    plat::dialogs().messageBox(this, title, text, kind == 3 ? plat::MessageIcon::Error : plat::MessageIcon::Information,
                               QMessageBox::Ok);
    return false;
}

void TForm1::MensajeSistema(const QString& title, const QString& text)
{
    plat::dialogs().messageBox(this, title, text, plat::MessageIcon::Error, QMessageBox::Ok);
}
