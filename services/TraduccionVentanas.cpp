#include "services/TraduccionVentanas.h"

#include "platform/own_children.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

#include <initializer_list>

namespace SQLiteTraductor {

namespace {

constexpr std::array<int, 3> kSinPosicion{-1, -1, -1};

FilaTraduccion titulo(const char* ventana, int form, const char* clave)
{
    return {ventana, Escritura::Caption, "", kSinPosicion, "", form, clave};
}

FilaTraduccion texto(const char* ventana, const char* objetivo, int form, const char* clave)
{
    return {ventana, Escritura::Caption, objetivo, kSinPosicion, "", form, clave};
}

// The caption whose key is the component's own name.
FilaTraduccion porNombre(const char* ventana, const char* objetivo, int form)
{
    return texto(ventana, objetivo, form, objetivo);
}

FilaTraduccion ayuda(const char* ventana, const char* objetivo, int form, const char* clave)
{
    return {ventana, Escritura::Hint, objetivo, kSinPosicion, "", form, clave};
}

FilaTraduccion menu(const char* ventana, const char* raiz, std::initializer_list<int> posicion, const char* entrada,
                    int form, const char* clave)
{
    std::array<int, 3> niveles = kSinPosicion;
    int n = 0;
    for (int p : posicion)
        niveles[n++] = p;
    return {ventana, Escritura::MenuCaption, raiz, niveles, entrada, form, clave};
}

FilaTraduccion pagina(const char* ventana, const char* control, int indice, const char* entrada, int form,
                      const char* clave)
{
    return {ventana, Escritura::TabCaption, control, {indice, -1, -1}, entrada, form, clave};
}

FilaTraduccion item(const char* ventana, const char* lista, int form, const char* clave)
{
    return {ventana, Escritura::ListItem, lista, kSinPosicion, "", form, clave};
}

std::vector<FilaTraduccion> construyeTabla()
{
    std::vector<FilaTraduccion> t;
    t.reserve(300);
    const auto add = [&t](std::initializer_list<FilaTraduccion> filas) {
        for (const FilaTraduccion& fila : filas)
            t.push_back(fila);
    };

    // ---- 1. Main window ----
    const char* v = "TForm1";
    add({
        // Main menu: Archivo
        menu(v, "MainMenu1", {0}, "Archivo1", 1, "MainMenu1"),
        menu(v, "MainMenu1", {0, 0}, "Abrirproyecto1", 1, "MainMenu1Sub1"),
        menu(v, "MainMenu1", {0, 1}, "Abrirproyectosrecientes1", 1, "MainMenu1Sub6"),
        menu(v, "MainMenu1", {0, 2}, "Guardarproyecto1", 1, "MainMenu1Sub2"),
        menu(v, "MainMenu1", {0, 3}, "Guardarproyectocomo1", 1, "MainMenu1Sub4"),
        menu(v, "MainMenu1", {0, 5}, "ImportarficheroGPX1", 1, "MainMenu1Sub7"),
        menu(v, "MainMenu1", {0, 6}, "Sesinfotogrfica1", 1, "MainMenuCapturaConectada"),
        menu(v, "MainMenu1", {0, 8}, "Importarficherodeconfiguracin1", 1, "MainMenuFConfig"),
        menu(v, "MainMenu1", {0, 8, 0}, "Importar1", 1, "MainMenuGuardarConfig"),
        menu(v, "MainMenu1", {0, 8, 1}, "Exportar1", 1, "MainMenuCargarConfig"),
        menu(v, "MainMenu1", {0, 10}, "Informacindeproyecto1", 1, "MainMenu2Sub2"),
        menu(v, "MainMenu1", {0, 12}, "Salir1", 1, "MainMenu1Sub3"),
        // Editar: the sort entries share the sort buttons' hints, the turns the pop-up menu's texts
        menu(v, "MainMenu1", {1}, "Editar1", 1, "MainMenu2"),
        menu(v, "MainMenu1", {1, 0}, "Seleccionartodo1", 1, "MainMenu2Sub1"),
        menu(v, "MainMenu1", {1, 2}, "Ordenar1", 1, "Button6_Hint"),
        menu(v, "MainMenu1", {1, 3}, "Ordenarportipodeimagen1", 1, "Button7_Hint"),
        menu(v, "MainMenu1", {1, 4}, "Ordenarportamaodeimagen1", 1, "Button8_Hint"),
        menu(v, "MainMenu1", {1, 5}, "Ordenarporfechadecreacin1", 1, "Button9_Hint"),
        menu(v, "MainMenu1", {1, 6}, "Ordenarporfechadeedicin1", 1, "Button10_Hint"),
        menu(v, "MainMenu1", {1, 8}, "Fliphorizontal1", 1, "PopupMenu1RotarIzquierda"),
        menu(v, "MainMenu1", {1, 9}, "FlipVertical1", 1, "PopupMenuRotarDerecha"),
        // Opciones before Ver
        menu(v, "MainMenu1", {3}, "Opciones1", 1, "MainMenu3"),
        menu(v, "MainMenu1", {3, 0}, "Mostraropciones1", 1, "MainMenu3"),
        menu(v, "MainMenu1", {3, 1}, "Seleccindecolores1", 1, "MainMenu3Sub2"),
        menu(v, "MainMenu1", {3, 2}, "Seleccindeidioma1", 1, "MainMenu3Sub3"),
        menu(v, "MainMenu1", {2}, "Ver1", 1, "MainMenu5"),
        menu(v, "MainMenu1", {2, 0}, "Ventanadeinformacin1", 1, "MainMenu5Sub2"),
        menu(v, "MainMenu1", {2, 1}, "Ventanadearchivos1", 1, "MainMenu5Sub3"),
        menu(v, "MainMenu1", {4}, "Acercade1", 1, "MainMenu4"),
        menu(v, "MainMenu1", {4, 0}, "Buscaractualizaciones1", 1, "MainMenu4Sub1"),
        menu(v, "MainMenu1", {4, 1}, "Acercade2", 1, "MainMenu4Sub2"),
        menu(v, "MainMenu1", {4, 2}, "Ayuda1", 1, "MainMenu4Sub3"),
        menu(v, "MainMenu1", {4, 3}, "Forodesoporte1", 1, "MainMenu4Sub4"),
        // The grid's pop-up menu (the star entries keep their asterisks)
        menu(v, "PopupMenu1", {0}, "Color1", 1, "PopupMenu1Color"),
        menu(v, "PopupMenu1", {0, 0}, "Color11", 1, "PopupMenu1Color1"),
        menu(v, "PopupMenu1", {0, 1}, "Color21", 1, "PopupMenu1Color2"),
        menu(v, "PopupMenu1", {0, 2}, "Color31", 1, "PopupMenu1Color3"),
        menu(v, "PopupMenu1", {0, 3}, "Color41", 1, "PopupMenu1Color4"),
        menu(v, "PopupMenu1", {0, 4}, "Color51", 1, "PopupMenu1Color5"),
        menu(v, "PopupMenu1", {0, 5}, "Color61", 1, "PopupMenu1Color6"),
        menu(v, "PopupMenu1", {0, 6}, "Color71", 1, "PopupMenu1Color7"),
        menu(v, "PopupMenu1", {0, 7}, "Color81", 1, "PopupMenu1Color8"),
        menu(v, "PopupMenu1", {1}, "Estrellas1", 1, "PopupMenu1Estrellas"),
        menu(v, "PopupMenu1", {1, 0}, "Ninguna1", 1, "PopupMenu1EstrellasSubNinguna"),
        menu(v, "PopupMenu1", {3}, "Editarmetadatos1", 1, "PopupMenu1Sub1"),
        menu(v, "PopupMenu1", {4}, "Editar2", 1, "PopupMenu1Editar"),
        menu(v, "PopupMenu1", {5}, "Marcadeagua1", 1, "PopupMenu1Sub7"),
        menu(v, "PopupMenu1", {6}, "Exportarimagenes1", 1, "PopupMenu1Sub2"),
        menu(v, "PopupMenu1", {7}, "Abrirenelexplorador1", 1, "PopupMenu1Sub3"),
        menu(v, "PopupMenu1", {8}, "GPSInfo1", 1, "PopupMenu1SubGPS1"),
        menu(v, "PopupMenu1", {8, 0}, "VerEditarinformacinGPS1", 1, "PopupMenu1Sub14"),
        menu(v, "PopupMenu1", {8, 1}, "BorrarinformacinGPS1", 1, "PopupMenu1SubGPS2"),
        menu(v, "PopupMenu1", {10}, "AbrirconPhotoshop1", 1, "PopupMenu1Sub4"),
        menu(v, "PopupMenu1", {11}, "AbrirconAffinity1", 1, "PopupMenuAbrirAffinity"),
        menu(v, "PopupMenu1", {12}, "Abrirconotroeditor1", 1, "PopupMenu1Sub5"),
        menu(v, "PopupMenu1", {13}, "Abrirenmodovisin1", 1, "PopupMenu1Sub6"),
        menu(v, "PopupMenu1", {14}, "VerHistogramas1", 1, "PopupMenu1VerHistogramas"),
        menu(v, "PopupMenu1", {16}, "Seleccionartodas1", 1, "PopupMenu1Sub9"),
        menu(v, "PopupMenu1", {18}, "Refrescarimagen1", 1, "PopupMenu1Sub11"),
        menu(v, "PopupMenu1", {20}, "Borrarimagenfsica1", 1, "PopupMenu1Sub13"),
        menu(v, "PopupMenu1", {22}, "RotaralaIzquierda1", 1, "PopupMenu1RotarIzquierda"),
        menu(v, "PopupMenu1", {23}, "RotaralaDerecha1", 1, "PopupMenuRotarDerecha"),
        // The rename entry, which the image library once labelled itself, follows the language too.
        menu(v, "PopupMenu1", {24}, "Renombrarimagenfsica1", 1, "PopupMenu1Renombrar"),
        // System folders beside the favourites
        menu(v, "PopupMenu_Fav", {0}, "Ecritorio1", 1, "Popup_Fav1"),
        menu(v, "PopupMenu_Fav", {1}, "WindowsImgenes1", 1, "Popup_Fav2"),
        menu(v, "PopupMenu_Fav", {2}, "Documentos1", 1, "Popup_Fav3"),
        menu(v, "PopupMenu_Fav", {3}, "Vdeosdeusuario1", 1, "Popup_Fav4"),
        menu(v, "PopupMenu_Fav", {4}, "Msica1", 1, "Popup_Fav5"),
        // Colour swatches, colour filter, size slider, tool bar commands
        ayuda(v, "Image1", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image2", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image3", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image5", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image16", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image17", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image18", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image4", 1, "Hint_Images_DeSeleccion"),
        ayuda(v, "ColorBox1", 1, "Hint_ColorBox1"),
        ayuda(v, "TrackBar1", 1, "Hint_TrackBar1"),
        ayuda(v, "ToolButton6", 1, "Hint_ToolButton6"),
        ayuda(v, "ToolButton5", 1, "Hint_ToolButton5"),
        ayuda(v, "ToolButton16", 1, "Hint_ToolButton16"),
        ayuda(v, "ToolButton4", 1, "Hint_ToolButton4"),
        ayuda(v, "ToolButton3", 1, "Hint_ToolButton3"),
        ayuda(v, "ToolButton8", 1, "Hint_ToolButton8"),
        ayuda(v, "ToolButton10", 1, "Hint_ToolButton10"),
        ayuda(v, "ToolButton11", 1, "Hint_ToolButton11"),
        ayuda(v, "ToolButton12", 1, "Hint_ToolButton12"),
        ayuda(v, "ToolButton13", 1, "Hint_ToolButton13"),
        ayuda(v, "ToolButton15", 1, "Hint_ToolButton15"),
        ayuda(v, "ToolButton1", 1, "Hint_ToolButton1"),
        ayuda(v, "ToolButton17", 1, "Hint_ToolButton17"),
        ayuda(v, "ToolButton20", 1, "Hint_ToolButton20"),
        porNombre(v, "Label6", 1),
        ayuda(v, "Button1", 1, "Hint_Button1"),
        porNombre(v, "Label7", 1),
        // Sort buttons
        ayuda(v, "Button6", 1, "Button6_Hint"),
        ayuda(v, "Button7", 1, "Button7_Hint"),
        ayuda(v, "Button8", 1, "Button8_Hint"),
        ayuda(v, "Button9", 1, "Button9_Hint"),
        ayuda(v, "Button10", 1, "Button10_Hint"),
        // Our own short words on the sort buttons
        porNombre(v, "Button6", 1),
        porNombre(v, "Button7", 1),
        porNombre(v, "Button8", 1),
        porNombre(v, "Button9", 1),
        porNombre(v, "Button10", 1),
        ayuda(v, "ToolButton2", 1, "ToolButton2_Hint"),
        // Information panel
        porNombre(v, "GroupBox1", 1),
        porNombre(v, "GroupBox2", 1),
        porNombre(v, "Label21", 1),
        porNombre(v, "Label30", 1),
        porNombre(v, "Label31", 1),
        ayuda(v, "Button12", 3, "Hint_Button2"), // the review window's EXIF button says the same
        ayuda(v, "CheckBox1", 1, "CheckBox1_Hint"),
        // Our own hints of the folder panel's hide and show buttons
        ayuda(v, "SpeedButton3", 1, "Hint_SpeedButton3"),
        ayuda(v, "SpeedButton4", 1, "Hint_SpeedButton4"),
    });

    // ---- 2. Review window (its swatches say what the main window's say) ----
    v = "TForm3";
    add({
        titulo(v, 3, "Caption"),
        ayuda(v, "Image1", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image2", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image3", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image5", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image4", 1, "Hint_Images_DeSeleccion"),
        ayuda(v, "Image7", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image8", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Image9", 1, "Hint_Images_Seleccion"),
        ayuda(v, "Button7", 3, "Hint_Button7"),
        ayuda(v, "Button6", 3, "Hint_Button6"),
        ayuda(v, "Button2", 3, "Hint_Button2"),
        ayuda(v, "Button1", 3, "Hint_Button1"),
        ayuda(v, "Button5", 3, "Hint_Button5"),
        ayuda(v, "Button4", 3, "Hint_Button4"),
        ayuda(v, "Button8", 3, "Hint_Button8"),
        ayuda(v, "Button9", 3, "Hint_Button9"),
        ayuda(v, "CheckBox1", 3, "Hint_CheckBox1"),
        porNombre(v, "CheckBox1", 3),
        // The hidden, disabled "GPS Info" speed button is not part of this
        // window, so its hint has no row; the GPS button's follows.
        ayuda(v, "Button3", 3, "Hint_Button3"),
        // Our own words on the buttons and the stepping edges
        porNombre(v, "Button7", 3),
        porNombre(v, "Button6", 3),
        porNombre(v, "Button1", 3),
        porNombre(v, "Button8", 3),
        ayuda(v, "SpeedButton2", 3, "Hint_SpeedButton2"),
        ayuda(v, "SpeedButton1", 3, "Hint_SpeedButton1"),
    });

    // ---- 3. IPTC editor ----
    v = "TForm4";
    add({titulo(v, 4, "Caption")});
    for (const char* name : {"Label5", "Label6", "Label7", "Label9", "Label1", "Label17", "Label20", "Label22",
                             "Label23", "Label13", "Label14", "Label15", "Label16", "Button1", "Button2"})
        add({porNombre(v, name, 4)});

    // ---- 4. About window ----
    // The author lines are our own words.
    add({titulo("TForm7", 7, "Caption"), porNombre("TForm7", "Label4", 7), porNombre("TForm7", "Label1", 7),
         porNombre("TForm7", "Label5", 7)});

    // ---- 5. Colour filter window ----
    v = "TForm11";
    add({titulo(v, 11, "Caption"), porNombre(v, "Label1", 11), porNombre(v, "Button1", 11),
         ayuda(v, "Button2", 11, "Hint_Button2")});

    // ---- 6. Options window ----
    v = "TForm2";
    add({titulo(v, 2, "Caption")});
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6", "Image7"})
        add({ayuda(v, name, 2, "Hint_Images")});
    add({
        porNombre(v, "Button1", 2),
        pagina(v, "PageControl1", 0, "TabSheet1", 2, "Pagina_Colores"),
        pagina(v, "PageControl1", 1, "TabSheet2", 2, "Pagina_Lenguajes"),
    });

    // ---- 7. Export window ----
    v = "TForm13";
    add({
        titulo(v, 13, "Caption"),
        porNombre(v, "Label7", 13),
        porNombre(v, "Label2", 13),
        porNombre(v, "Label3", 13),
        porNombre(v, "Label4", 13),
        porNombre(v, "Button1", 13),
        porNombre(v, "Button3", 13),
        ayuda(v, "Button2", 13, "Hint_Button2"),
        ayuda(v, "Edit5", 13, "Hint_Edit5"),
        porNombre(v, "Label9", 13),
        porNombre(v, "Label6", 13),
        porNombre(v, "Label8", 13),
        porNombre(v, "CheckBox1", 13),
        ayuda(v, "CheckBox1", 13, "Hint_CheckBox1"),
        porNombre(v, "CheckBox2", 13),
        ayuda(v, "CheckBox2", 13, "Hint_CheckBox2"),
        ayuda(v, "Edit3", 13, "Hint_Edit3"),
        ayuda(v, "Edit1", 13, "Hint_Edit1"),
        ayuda(v, "ListBox2", 13, "Hint_ListBox2"),
        porNombre(v, "Label11", 13),
        porNombre(v, "Label1", 13),
    });

    // ---- 8. Project relocation window (it sets its captions itself as it works) ----
    add({titulo("TForm14", 14, "Caption2")});

    // ---- 9. Update window ----
    v = "TForm15";
    add({titulo(v, 15, "Caption")});
    for (const char* name : {"Label1", "Label4", "Label6", "Label8", "Button1", "Button4", "Label2", "Label3"})
        add({porNombre(v, name, 15)});

    // ---- 10. Watermark window ----
    v = "TForm17";
    add({titulo(v, 17, "Caption")});
    for (const char* name : {"Label1", "Label2", "Label3", "GroupBox1", "CheckBox1", "CheckBox2", "CheckBox3",
                             "CheckBox4", "Label11", "Label4", "Label5", "GroupBox2", "Label9", "Button1", "Button14",
                             "Button15", "Button13"})
        add({porNombre(v, name, 17)});
    add({
        pagina(v, "PageControl1", 0, "TabSheet1", 17, "TabSheet1"),
        pagina(v, "PageControl1", 1, "TabSheet2", 17, "TabSheet2"),
    });

    // ---- 11. Watermark options window ----
    v = "TForm18";
    add({titulo(v, 18, "Caption")});
    for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3", "Label4", "Label1", "Label2", "Label3",
                             "Label5", "Button1", "Button3"})
        add({porNombre(v, name, 18)});

    // ---- 12. Histogram window ----
    v = "TForm19";
    add({titulo(v, 19, "Caption"), porNombre(v, "RadioButton1", 19), porNombre(v, "RadioButton2", 19),
         porNombre(v, "RadioButton3", 19)});
    // Our own words on the channel buttons
    add({porNombre(v, "Button1", 19), ayuda(v, "Button1", 19, "Hint_Button1"), ayuda(v, "Button2", 19, "Hint_Button2"),
         ayuda(v, "Button3", 19, "Hint_Button3"), ayuda(v, "Button4", 19, "Hint_Button4"),
         ayuda(v, "Button5", 19, "Hint_Button5")});

    // ---- 13. Import progress window ----
    v = "TForm25";
    add({titulo(v, 25, "Caption"), ayuda(v, "Button1", 25, "Button1_Hint"), porNombre(v, "Label3", 25),
         porNombre(v, "Label4", 25)});

    // ---- 14. GPS panel (no caption of its own; the second coordinate labels share the first pair's texts) ----
    v = "TForm26";
    add({
        ayuda(v, "Button2", 26, "Button2_Hint"),
        porNombre(v, "Button2", 26),
        ayuda(v, "Button3", 26, "Button3_Hint"),
        ayuda(v, "Button1", 26, "Button1_Hint"),
        porNombre(v, "Label2", 26),
        porNombre(v, "Label3", 26),
        porNombre(v, "Button3", 26),
        porNombre(v, "Button4", 26),
        porNombre(v, "Button1", 26),
        ayuda(v, "Button4", 26, "Button4_Hint"),
        porNombre(v, "Button5", 26),
        ayuda(v, "Button5", 26, "Button5_Hint"),
        porNombre(v, "Button7", 26),
        porNombre(v, "Button6", 26),
        porNombre(v, "Label7", 26),
        porNombre(v, "Label8", 26),
        texto(v, "Label9", 26, "Label2"),
        texto(v, "Label10", 26, "Label3"),
        ayuda(v, "ImageEnView1", 26, "ImageEnView1_Hint"),
    });

    // ---- 15. GPX window (no caption of its own) ----
    v = "TForm27";
    add({
        porNombre(v, "GroupBox3", 27),
        item(v, "ComboBox1", 27, "ComboBox1_Item1"),
        item(v, "ComboBox1", 27, "ComboBox1_Item2"),
        item(v, "ComboBox1", 27, "ComboBox1_Item3"),
        item(v, "ComboBox2", 27, "ComboBox2_Item1"),
        item(v, "ComboBox2", 27, "ComboBox2_Item2"),
        item(v, "ComboBox2", 27, "ComboBox2_Item3"),
        item(v, "ComboBox2", 27, "ComboBox2_Item4"),
        ayuda(v, "TrackBar2", 27, "TrackBar2_Hint"),
        ayuda(v, "Button3", 27, "Button3_Hint"),
        porNombre(v, "Estado_EXACTA", 27),
        porNombre(v, "Estado_APROXIMADA", 27),
        porNombre(v, "Estado_MODIFICADA", 27),
        ayuda(v, "DBGrid2", 27, "DbGrid2_Hint"),
        menu(v, "PopupMenu1", {0}, "AbrirficheroGPX1", 27, "PopupMenu1"),
        porNombre(v, "Button3", 27),
        porNombre(v, "Button4", 27),
    });

    // ---- 16. GPX apply window ----
    add({porNombre("TForm34", "Label1", 34)});

    // ---- 17. Multi-photo GPS window ----
    add({porNombre("TForm28", "Panel2", 28)});

    // ---- 18. Import window ----
    v = "TForm32";
    add({titulo(v, 32, "Caption")});
    for (const char* name : {"GroupBox1", "Label2", "GroupBox2", "CheckBox1", "CheckBox2", "GroupBox4", "Label5"})
        add({porNombre(v, name, 32)});
    add({
        menu(v, "PopupMenu1", {0}, "Checkseleccin1", 32, "PopupMenu1Sub1"),
        menu(v, "PopupMenu1", {1}, "DesmarcarSeleccin1", 32, "PopupMenu1Sub2"),
        menu(v, "PopupMenu1", {2}, "N1", 32, "PopupMenu1Sub3"),
        menu(v, "PopupMenu1", {3}, "Desmarcartodaslasimgenes1", 32, "PopupMenu1Sub4"),
        porNombre(v, "CheckBox3", 32),
    });

    // ---- 19. GPS delete window ----
    add({porNombre("TForm35", "Label1", 35)});

    // ---- 20. Tethered-capture dialog ----
    v = "TForm36";
    add({titulo(v, 36, "Caption")});
    for (const char* name : {"Label2", "GroupBox2", "RadioButton1", "RadioButton2", "Label3", "Label4", "Label1", "Button1"})
        add({porNombre(v, name, 36)});
    add({ayuda(v, "Button2", 36, "Hint_Button2")});

    return t;
}

// A component of the window by name: a widget first, else a tool bar or menu
// command. Only the window's own: the dialogs it parents name their controls
// alike ("Label6"), and a row never writes into them.
QObject* componente(QWidget* window, const QString& name)
{
    if (auto* widget = plat::ownChild<QWidget>(window, name))
        return widget;
    return plat::ownChild<QAction>(window, name);
}

QObject* falta(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return nullptr;
}

// What shows a component's caption: the component itself when it has one,
// else (a panel) the label inside it named after it with "_Caption".
QObject* conTitulo(QObject* found, QString* why)
{
    if (qobject_cast<QLabel*>(found) || qobject_cast<QAbstractButton*>(found) || qobject_cast<QGroupBox*>(found)
        || qobject_cast<QAction*>(found) || qobject_cast<QMenu*>(found))
        return found;
    if (auto* panel = qobject_cast<QWidget*>(found))
        if (auto* caption = plat::ownChild<QLabel>(panel, found->objectName() + QStringLiteral("_Caption")))
            return caption;
    return falta(why, found->objectName() + QStringLiteral(" shows no caption"));
}

} // namespace

const std::vector<FilaTraduccion>& TablaTraduccion()
{
    static const std::vector<FilaTraduccion> tabla = construyeTabla();
    return tabla;
}

QString NombreDeEntrada(const QAction* entry)
{
    if (!entry)
        return {};
    if (!entry->objectName().isEmpty())
        return entry->objectName();
    return entry->menu() ? entry->menu()->objectName() : QString();
}

QObject* ObjetivoDeFila(const FilaTraduccion& fila, QWidget* window, QString* why)
{
    if (!window)
        return falta(why, QStringLiteral("no window"));
    const QString name = QLatin1String(fila.objetivo);
    if (fila.escritura == Escritura::Caption && name.isEmpty())
        return window;
    QObject* found = componente(window, name);
    if (!found)
        return falta(why, QStringLiteral("no component ") + name);

    switch (fila.escritura) {
    case Escritura::Caption:
        return conTitulo(found, why);
    case Escritura::Hint:
        return found;
    case Escritura::ListItem:
        return qobject_cast<QComboBox*>(found) ? found : falta(why, name + QStringLiteral(" is no drop-down list"));
    case Escritura::TabCaption: {
        auto* pages = qobject_cast<QTabWidget*>(found);
        if (!pages)
            return falta(why, name + QStringLiteral(" is no page control"));
        QWidget* page = pages->widget(fila.posicion[0]);
        return page ? page : falta(why, name + QStringLiteral(" has no page ") + QString::number(fila.posicion[0]));
    }
    case Escritura::MenuCaption: {
        auto* level = qobject_cast<QWidget*>(found);
        if (!level)
            return falta(why, name + QStringLiteral(" is no menu"));
        QAction* entry = nullptr;
        for (int p : fila.posicion) {
            if (p < 0)
                break;
            if (entry) {
                level = entry->menu();
                if (!level)
                    return falta(why, NombreDeEntrada(entry) + QStringLiteral(" has no submenu"));
            }
            const QList<QAction*> entries = level->actions();
            if (p >= entries.size())
                return falta(why, name + QStringLiteral(": no entry at position ") + QString::number(p));
            entry = entries.at(p);
        }
        return entry ? static_cast<QObject*>(entry) : falta(why, name + QStringLiteral(": no position"));
    }
    }
    return falta(why, QStringLiteral("unknown kind of row"));
}

} // namespace SQLiteTraductor
