// Translated texts and messages of the main window.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "services/msgbox/ProgramMessage.h"

QString TForm1::Texto(int form, const QString& key) const { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

bool TForm1::Mensaje(const QString& title, const QString& text, int kind)
{
    return showProgramMessage(this, title, text, kind);
}

void TForm1::MensajeSistema(const QString& title, const QString& text)
{
    plat::dialogs().messageBox(this, title, text, plat::MessageIcon::Error, QMessageBox::Ok);
}
