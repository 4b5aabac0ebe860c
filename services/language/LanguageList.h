#pragma once
// The list of interface languages as the options window and the language
// choice window show it: the names of `idiomas` in table order.
#include <QString>

class QComboBox;
class QWidget;
class SettingsStore;

// A message of the system's kind ("Atención"), for windows whose texts are
// not translated or whose language is what is being chosen.
void languageSystemMessage(QWidget* parent, const QString& text);

// Clears `list` and fills it with the languages, in table order. A settings
// file that cannot be opened (never created here) or read is reported on
// stderr and in the system's message boxes; false then, and the list empty.
bool fillLanguageList(QComboBox* list, const SettingsStore& store, QWidget* parent);
