#pragma once
// The texts of the windows that change with the language: which text key
// goes into which caption, hint, menu entry, tab or list item of which
// window. The pass (SQLiteTraductor_Traduce_Todo) writes them from top to
// bottom; this file only knows the table and how a row reaches its target.
#include <QString>

#include <array>
#include <vector>

class QAction;
class QObject;
class QWidget;

namespace SQLiteTraductor {

// What a row writes.
enum class Escritura {
    Caption,     // a label, button, check box, group box or panel; the window's title when the target is empty
    MenuCaption, // a menu entry reached by its position from a menu's root
    Hint,        // a control's or tool bar command's tool tip
    TabCaption,  // a page of a page control, by its position
    ListItem,    // one item appended to a drop-down list (the list's first row empties it)
};

struct FilaTraduccion {
    const char* ventana;   // class name of the window ("TForm1")
    Escritura escritura;
    const char* objetivo;  // the component's name ("" = the window); the menu root, page control or list
    // MenuCaption: the item of each level from the root (separators and hidden
    // items count), -1 after the last level. TabCaption: the page at [0].
    std::array<int, 3> posicion;
    const char* entrada;   // MenuCaption, TabCaption: the name of the entry or page the position reaches
    int form;              // text key: form number
    const char* clave;     //           object key
};

// Every row, in the order the pass writes them: window after window.
const std::vector<FilaTraduccion>& TablaTraduccion();

// The object a row writes in `window`: the component (for a panel's caption
// the label inside it named "<panel>_Caption"), the window itself, the menu
// entry (QAction) or the page (QWidget) its position reaches, or the list.
// nullptr when the row cannot be written there; *why then says what is missing.
QObject* ObjetivoDeFila(const FilaTraduccion& fila, QWidget* window, QString* why = nullptr);

// The name of a menu entry: the action's own, else its submenu's.
QString NombreDeEntrada(const QAction* entry);

} // namespace SQLiteTraductor
