#include "tools/common/Mensajes.h"

#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "services/msgbox/Form6_MsgBox.h"

namespace herr {

QString Texto(int form, const QString& key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, key); }

QString Lista(const QStringList& lines, int most)
{
    return lines.mid(0, most).join(QLatin1Char('\n')) + (lines.size() > most ? QStringLiteral("\n...") : QString());
}

void Mensaje(const QString& title, const QString& text, int kind)
{
    if (Form6) {
        Form6->MsgBox(title, text, kind);
        return;
    }
    const plat::MessageIcon icon = kind == 3 ? plat::MessageIcon::Error : plat::MessageIcon::Information;
    plat::dialogs().messageBox(nullptr, title, text, icon, QMessageBox::Ok);
}

bool Pregunta(const QString& title, const QString& text)
{
    if (Form6) {
        Form6->MsgBox(title, text, TForm6::Pregunta);
        return Form6->Respuesta;
    }
    return plat::dialogs().messageBox(nullptr, title, text, plat::MessageIcon::Question,
                                      QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

int MuestraModal(QDialog* window, bool maximised)
{
    if (maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return plat::dialogs().execModal(window);
}

} // namespace herr
