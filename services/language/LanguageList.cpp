#include "services/language/LanguageList.h"

#include "platform/dialogs.h"
#include "services/SettingsStore.h"

#include <QComboBox>

#include <cstdio>

void languageSystemMessage(QWidget* parent, const QString& text)
{
    plat::dialogs().messageBox(parent, QStringLiteral("Atención"), text, plat::MessageIcon::Error, QMessageBox::Ok);
}

bool fillLanguageList(QComboBox* list, const SettingsStore& store, QWidget* parent)
{
    list->clear();
    QStringList names;
    const DbResult read = store.languages(&names);
    if (read.error == DbError::Missing || read.error == DbError::Unreadable) {
        std::fprintf(stderr, "No se puede abrir base de datos: %s\n", read.message.toLocal8Bit().constData());
        languageSystemMessage(parent, QStringLiteral("Error al abrir base de datos"));
        plat::ShowMessage(read.message);
        return false;
    }
    if (!read) {
        std::fprintf(stderr, "SQL error: %s\n", read.message.toLocal8Bit().constData());
        languageSystemMessage(parent, QStringLiteral("Error SQL"));
        return false;
    }
    list->addItems(names);
    return true;
}
