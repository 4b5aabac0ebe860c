#include "services/msgbox/ProgramMessage.h"

#include "platform/dialogs.h"
#include "services/msgbox/Form6_MsgBox.h"

bool showProgramMessage(QWidget* owner, const QString& title, const QString& text, int kind)
{
    if (Form6) {
        Form6->MsgBox(title, text, kind);
        return kind == TForm6::Pregunta && Form6->Respuesta;
    }
    if (kind == TForm6::Pregunta)
        return plat::dialogs().messageBox(owner, title, text, plat::MessageIcon::Question,
                                          QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    plat::dialogs().messageBox(owner, title, text,
                               kind == TForm6::Error ? plat::MessageIcon::Error : plat::MessageIcon::Information,
                               QMessageBox::Ok);
    return false;
}
