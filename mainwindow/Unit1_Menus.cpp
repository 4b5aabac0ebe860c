// Menus, tool bars and the grid's context menu of the main window, and the
// wiring of the controls to their handlers.
#include "mainwindow/Unit1.h"

#include "platform/own_children.h"
#include "services/CommandNames.h"
#include "ui_Unit1.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <functional>

namespace {

// Entries whose work a tool window carries out: present and disabled until
// the window registers the command (see CommandRegistry).
const char* const kToolCommands[] = {
    // main menu
    "ImportarficheroGPX1", "Sesinfotogrfica1",
    "Importar1", "Exportar1", "Informacindeproyecto1",
    "Seleccindecolores1", "Seleccindeidioma1",
    "Buscaractualizaciones1", "Acercade2", "Ayuda1", "Forodesoporte1",
    // tool bars
    "ToolButton1", "ToolButton4", "ToolButton3", "ToolButton2",
    "ToolButton8", "ToolButton11", "ToolButton17", "ToolButton10", "ToolButton20",
    // grid context menu
    "Editarmetadatos1", "Editar2", "Marcadeagua1", "Exportarimagenes1", "Abrirenelexplorador1",
    "VerEditarinformacinGPS1", "BorrarinformacinGPS1", "AbrirconPhotoshop1", "AbrirconAffinity1",
    "Abrirconotroeditor1", "Abrirenmodovisin1", "VerHistogramas1",
    "Renombrarimagenfsica1", "VerHistograma1",
};

const char* const kToolButtons[] = {
    "Button1", "Button12",
};

QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {})
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

QMenu* addGroup(QMenu* menu, const char* name, const QString& caption)
{
    auto* group = menu->addMenu(caption);
    group->setObjectName(QLatin1String(name));
    group->menuAction()->setObjectName(QLatin1String(name));
    return group;
}

// Every entry under `entries` that shows a key, submenus included.
void forEachKeyedEntry(const QList<QAction*>& entries, const std::function<void(QAction*)>& visit)
{
    for (QAction* entry : entries) {
        if (!entry->shortcut().isEmpty())
            visit(entry);
        if (entry->menu())
            forEachKeyedEntry(entry->menu()->actions(), visit);
    }
}

// Lets the keys the menus show pass a read-only field: a field takes Ctrl+A
// for its own text before any menu sees it, and the window's Ctrl+A is
// "Seleccionar todo" wherever the focus is.
class MenuKeysPass final : public QObject {
public:
    MenuKeysPass(QObject* parent, QList<QKeySequence> keys) : QObject(parent), keys_(std::move(keys)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride
            && keys_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()))) {
            event->ignore(); // not the field's: the shortcut goes on to the menu entry
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QList<QKeySequence> keys_;
};

} // namespace

void TForm1::setUpMenus()
{
    // Grid context menu, in the order of its layout.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* colours = addGroup(PopupMenu1, "Color1", QStringLiteral("Color"));
    const char* const colourEntries[] = {"Color11", "Color21", "Color31", "Color41", "Color51", "Color61", "Color71", "Color81"};
    for (int i = 0; i < 8; ++i)
        addEntry(colours, colourEntries[i], QStringLiteral("Color %1").arg(i + 1));
    QMenu* stars = addGroup(PopupMenu1, "Estrellas1", QStringLiteral("Estrellas"));
    addEntry(stars, "Ninguna1", QStringLiteral("Ninguna"));
    const char* const starEntries[] = {"N12", "N13", "N14", "N15", "N16"};
    for (int i = 0; i < 5; ++i)
        addEntry(stars, starEntries[i], QString(i + 1, QLatin1Char('*')));
    PopupMenu1->addSeparator();
    addEntry(PopupMenu1, "Editarmetadatos1", QStringLiteral("Editar metadatos IPTC"));
    addEntry(PopupMenu1, "Editar2", QStringLiteral("Editar imagen"))->setVisible(false);
    addEntry(PopupMenu1, "Marcadeagua1", QStringLiteral("Añadir marca de agua"));
    addEntry(PopupMenu1, "Exportarimagenes1", QStringLiteral("Exportar imagen/es"));
    addEntry(PopupMenu1, "Abrirenelexplorador1", QStringLiteral("Abrir en el explorador"));
    QMenu* gps = addGroup(PopupMenu1, "GPSInfo1", QStringLiteral("Geolocalización"));
    addEntry(gps, "VerEditarinformacinGPS1", QStringLiteral("Ver / Editar información GPS"));
    addEntry(gps, "BorrarinformacinGPS1", QStringLiteral("Borrar información GPS"));
    PopupMenu1->addSeparator();
    addEntry(PopupMenu1, "AbrirconPhotoshop1", QStringLiteral("Abrir con Photoshop"));
    addEntry(PopupMenu1, "AbrirconAffinity1", QStringLiteral("Abrir con Affinity"))->setVisible(false);
    addEntry(PopupMenu1, "Abrirconotroeditor1", QStringLiteral("Abrir con otro editor"));
    addEntry(PopupMenu1, "Abrirenmodovisin1", QStringLiteral("Abrir en modo visión"));
    addEntry(PopupMenu1, "VerHistogramas1", QStringLiteral("Ver histogramas"), QKeySequence(QStringLiteral("Ctrl+H")));
    PopupMenu1->addSeparator();
    QAction* selectAll = addEntry(PopupMenu1, "Seleccionartodas1", QStringLiteral("Seleccionar todas"),
                                  QKeySequence(QStringLiteral("Ctrl+A")));
    PopupMenu1->addSeparator();
    addEntry(PopupMenu1, "Refrescarimagen1", QStringLiteral("Refrescar imagen"));
    PopupMenu1->addSeparator();
    addEntry(PopupMenu1, "Borrarimagenfsica1", QStringLiteral("Borrar imagen física"));
    PopupMenu1->addSeparator();
    addEntry(PopupMenu1, "RotaralaIzquierda1", QStringLiteral("Rotar a la Izquierda"));
    addEntry(PopupMenu1, "RotaralaDerecha1", QStringLiteral("Rotar a la Derecha"));
    addEntry(PopupMenu1, "Renombrarimagenfsica1", QStringLiteral("Renombrar Archivo..."));
    QMenu* order = addGroup(PopupMenu1, "Ordenar2", QStringLiteral("Ordenar"));
    addEntry(order, "Ordenarpornombre2", QStringLiteral("Ordenar por nombre"));
    addEntry(order, "Ordenarportipo2", QStringLiteral("Ordenar por tipo"));
    order->menuAction()->setVisible(false);
    QMenu* rotate = addGroup(PopupMenu1, "Rotar1", QStringLiteral("Rotar"));
    addEntry(rotate, "ROTA1", QStringLiteral("ROTA"));
    addEntry(rotate, "ImageEnMViewRotateLeft1", QStringLiteral("Rotar a la Izquierda"));
    addEntry(rotate, "ImageEnMViewRotateRight1", QStringLiteral("Rotar a la Derecha"));
    rotate->menuAction()->setVisible(false);
    addEntry(PopupMenu1, "VerHistograma1", QStringLiteral("Ver Histograma"))->setVisible(false);

    // A menu's keys work while it is open or in the menu bar; the grid's
    // pop-up menu opens only on a right click, so the window takes the keys
    // its entries show. A key the menu bar has (Ctrl+A, the same command)
    // stays the menu bar's: two entries on one key would both go dead.
    QList<QKeySequence> menuKeys;
    forEachKeyedEntry(ui->MainMenu1->actions(), [&menuKeys](QAction* entry) { menuKeys << entry->shortcut(); });
    forEachKeyedEntry(PopupMenu1->actions(), [this, &menuKeys](QAction* entry) {
        if (menuKeys.contains(entry->shortcut()))
            return;
        menuKeys << entry->shortcut();
        addAction(entry);
    });
    for (QLineEdit* field : {ui->Edit1, ui->Edit2})
        field->installEventFilter(new MenuKeysPass(field, menuKeys));

    // System folders beside the favourites.
    PopupMenu_Fav = new QMenu(this);
    PopupMenu_Fav->setObjectName(QStringLiteral("PopupMenu_Fav"));
    addEntry(PopupMenu_Fav, "Ecritorio1", QStringLiteral("Ecritorio"));
    addEntry(PopupMenu_Fav, "WindowsImgenes1", QStringLiteral("Imágenes"));
    addEntry(PopupMenu_Fav, "Documentos1", QStringLiteral("Documentos"));
    addEntry(PopupMenu_Fav, "Vdeosdeusuario1", QStringLiteral("Vídeos"));
    addEntry(PopupMenu_Fav, "Msica1", QStringLiteral("Música"));
    ui->ToolButton18->setMenu(PopupMenu_Fav);
    if (auto* button = qobject_cast<QToolButton*>(ui->ToolBar2->widgetForAction(ui->ToolButton18)))
        button->setPopupMode(QToolButton::InstantPopup);

    // Hidden in the layout.
    ui->Importarficherodeconfiguracin1->menuAction()->setVisible(false);
    ui->Seleccindecolores1->setVisible(false);
    ui->Seleccindeidioma1->setVisible(false);
    ui->ToolButton2->setVisible(false);

    // Tool bar pictures.
    const struct {
        QAction* action;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {ui->ToolButton6, QStyle::SP_DialogOpenButton},    {ui->ToolButton5, QStyle::SP_DialogSaveButton},
        {ui->ToolButton16, QStyle::SP_DriveFDIcon},        {ui->ToolButton1, QStyle::SP_ArrowDown},
        {ui->ToolButton4, QStyle::SP_FileDialogListView},  {ui->ToolButton3, QStyle::SP_DesktopIcon},
        {ui->ToolButton2, QStyle::SP_FileIcon},            {ui->ToolButton8, QStyle::SP_FileDialogInfoView},
        {ui->ToolButton11, QStyle::SP_DialogApplyButton},  {ui->ToolButton17, QStyle::SP_DriveNetIcon},
        {ui->ToolButton10, QStyle::SP_ArrowUp},            {ui->ToolButton20, QStyle::SP_MessageBoxQuestion},
        {ui->ToolButton12, QStyle::SP_FileDialogNewFolder}, {ui->ToolButton13, QStyle::SP_TrashIcon},
        {ui->ToolButton15, QStyle::SP_DirOpenIcon},        {ui->ToolButton18, QStyle::SP_DirHomeIcon},
    };
    for (const auto& entry : icons)
        entry.action->setIcon(style()->standardIcon(entry.icon));

    // Handlers of this window.
    connect(ui->Salir1, &QAction::triggered, this, &QWidget::close);
    connect(ui->Seleccionartodo1, &QAction::triggered, this, &TForm1::Seleccionartodo1Click);
    connect(selectAll, &QAction::triggered, this, &TForm1::Seleccionartodo1Click);
    // The two view entries toggle their own mark in their handlers.
    connect(ui->Ventanadeinformacin1, &QAction::triggered, this, [this](bool checked) {
        ui->Ventanadeinformacin1->setChecked(!checked);
        Ventanadeinformacin1Click();
    });
    connect(ui->Ventanadearchivos1, &QAction::triggered, this, [this](bool checked) {
        ui->Ventanadearchivos1->setChecked(!checked);
        Ventanadearchivos1Click();
    });
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(ui->PageControl2, &QTabWidget::currentChanged, this, &TForm1::PageControl2Change);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button11, &QPushButton::clicked, this, &TForm1::Button11Click);

    // ---- Grid commands: refresh, rotate, options ----
    const auto onEntry = [this](const char* name, void (TForm1::*handler)()) {
        connect(menuEntry(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    onEntry("Refrescarimagen1", &TForm1::Refrescarimagen1Click);
    onEntry("RotaralaIzquierda1", &TForm1::RotaralaIzquierda1Click);
    onEntry("RotaralaDerecha1", &TForm1::RotaralaDerecha1Click);
    onEntry("ImageEnMViewRotateLeft1", &TForm1::RotaralaIzquierda1Click);
    onEntry("ImageEnMViewRotateRight1", &TForm1::RotaralaDerecha1Click);
    connect(ui->Fliphorizontal1, &QAction::triggered, this, &TForm1::RotaralaIzquierda1Click);
    connect(ui->FlipVertical1, &QAction::triggered, this, &TForm1::RotaralaDerecha1Click);
    connect(ui->Mostraropciones1, &QAction::triggered, this, &TForm1::Mostraropciones1Click);

    // Colour labels and stars, grid order and delete, folder watching.
    connectLabelCommands();
    connectOrderCommands();
    connectFolderWatching();

    // Projects, recent projects and favourite folders.
    setUpProjectCommands();
    setUpRecentCommands();
    setUpFavourites();

    disableToolCommands();
    setUpExternalCommands();
    setUpLanguage();
}

QAction* TForm1::menuEntry(const QString& name)
{
    // Menu entries, tool bar commands and pop-up entries are all this window's
    // own children; the dialogs it parents are not searched.
    if (auto* entry = plat::ownChild<QAction>(this, name))
        return entry;
    wiringFaults_.append(name);
    Log(QStringLiteral("Entrada de menú inexistente: ") + name);
    // A stand-in keeps the caller's connect harmless; the fault is on record.
    auto* standIn = new QAction(this);
    standIn->setObjectName(QStringLiteral("missing:") + name);
    return standIn;
}

void TForm1::disableToolCommands()
{
    for (const char* name : kToolCommands)
        for (QAction* action : plat::ownChildren<QAction>(this, QLatin1String(name)))
            action->setEnabled(false);
    for (const char* name : kToolButtons)
        for (QAbstractButton* button : plat::ownChildren<QAbstractButton>(this, QLatin1String(name)))
            button->setEnabled(false);
    connect(&Comandos, &CommandRegistry::added, this, &TForm1::bindCommand);
    for (const QString& name : Comandos.names())
        bindCommand(name);
}

QStringList TForm1::toolCommandNames()
{
    QStringList names;
    for (const char* name : kToolCommands)
        names << QLatin1String(name);
    for (const char* name : kToolButtons)
        names << QLatin1String(name);
    return names;
}

void TForm1::bindCommand(const QString& name)
{
    if (boundCommands_.contains(name))
        return; // connected already; the registry calls the newest handler
    if (name.contains(QLatin1Char('.')))
        return; // a command between windows ("gpx.open"): no entry of its own
    // Only this window's own entries: the windows it parents name their
    // buttons alike ("Button1"), and theirs start their own work.
    const QList<QAction*> actions = plat::ownChildren<QAction>(this, name);
    const QList<QAbstractButton*> buttons = plat::ownChildren<QAbstractButton>(this, name);
    if (actions.isEmpty() && buttons.isEmpty()) {
        wiringFaults_.append(name);
        Log(QStringLiteral("Orden registrada sin entrada de menú: ") + name);
        return;
    }
    boundCommands_.insert(name);
    for (QAction* action : actions) {
        connect(action, &QAction::triggered, this, [this, name] { Comandos.run(name); });
        action->setEnabled(true);
    }
    for (QAbstractButton* button : buttons) {
        connect(button, &QAbstractButton::clicked, this, [this, name] { Comandos.run(name); });
        button->setEnabled(true);
    }
}
