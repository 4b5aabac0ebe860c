#pragma once
// The tests' one way into the main window's own members. The window keeps
// private what only it uses; each accessor here reaches the member of the
// same name (fields by reference, so a test may set them too).
#include "mainwindow/Unit1.h"
#include "platform/folder_tree_view.h"

#include <QAction>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <array>

class TForm1TestAccess {
public:
    // ---- Widgets and the window's own state ----
    static Ui::TForm1* ui(TForm1& w) { return w.ui.get(); }
    static QStringList& Argumentos(TForm1& w) { return w.Argumentos; }
    static QString& Nombre_BDD_Trabajo(TForm1& w) { return w.Nombre_BDD_Trabajo; }
    static QString& Path_Proyecto(TForm1& w) { return w.Path_Proyecto; }
    static QString& Titulo_Ventana(TForm1& w) { return w.Titulo_Ventana; }
    static QTimer& Timer1(TForm1& w) { return w.Timer1; }
    static FolderIndexer& Indexador(TForm1& w) { return w.Indexador; }
    static QFileSystemModel*& DirectoryModel(TForm1& w) { return w.DirectoryModel; }
    // Whether the folder tree still brings the current folder into view as its rows are read.
    static bool centringFolderInTree(const TForm1& w) { return w.folderInTree_->following(); }
    static QMenu*& PopupMenu1(TForm1& w) { return w.PopupMenu1; }
    static QMenu*& PopupMenu_Fav(TForm1& w) { return w.PopupMenu_Fav; }
    static QPixmap& PNGEstrellaBN(TForm1& w) { return w.PNGEstrellaBN; }
    static QPixmap& PNGEstrellaCOLOR(TForm1& w) { return w.PNGEstrellaCOLOR; }
    static PhotoBadges*& Insignias(TForm1& w) { return w.Insignias; }
    static CopiaSoltados*& Soltados(TForm1& w) { return w.Soltados; }
    static GiroFotos*& Giros(TForm1& w) { return w.Giros; }
    static FolderService& carpeta(TForm1& w) { return w.carpeta(); }

    // ---- Working catalogue and indexing ----
    static QString catalogPath(const TForm1& w) { return w.catalogPath(); }
    static QString catalogQuery(TForm1& w, const QString& statement, QString* second = nullptr)
    {
        return w.catalogQuery(statement, second);
    }
    static bool isIndexing(const TForm1& w) { return w.isIndexing(); }
    static void JvThreadTimer1Timer(TForm1& w) { w.JvThreadTimer1Timer(); }

    // ---- Lifecycle ----
    static void FormShow(TForm1& w) { w.FormShow(); }
    static void FormClose(TForm1& w) { w.FormClose(); }
    static bool cerrada(const TForm1& w) { return w.cerrada(); }

    // ---- Layout controls ----
    static void CheckBox1Click(TForm1& w) { w.CheckBox1Click(); }
    static void SpeedButton3Click(TForm1& w) { w.SpeedButton3Click(); }
    static void Ventanadeinformacin1Click(TForm1& w) { w.Ventanadeinformacin1Click(); }

    // ---- Grid filling, filters and colour counts ----
    static const CatalogMarks& Marcas(const TForm1& w) { return w.Marcas; }
    static void ColorBox1Change(TForm1& w) { w.ColorBox1Change(); }
    static void ComboBoxEx1Change(TForm1& w) { w.ComboBoxEx1Change(); }
    static std::array<int, 7>& Cuenta_Color(TForm1& w) { return w.Cuenta_Color; }
    static int& Cuenta_Negro(TForm1& w) { return w.Cuenta_Negro; }
    static int& Cuenta_Total(TForm1& w) { return w.Cuenta_Total; }
    static constexpr int kMaxFotosRejilla = TForm1::kMaxFotosRejilla;

    // ---- Thumbnail grid: overlays, selected photo, rotation ----
    static void ImageEnFolderMView1ImageDraw(TForm1& w, QPainter& painter, const QRect& cell, int index)
    {
        w.ImageEnFolderMView1ImageDraw(painter, cell, index);
    }
    static void ImageEnFolderMView1ImageSelect(TForm1& w, int index) { w.ImageEnFolderMView1ImageSelect(index); }
    static void RotaralaIzquierda1Click(TForm1& w) { w.RotaralaIzquierda1Click(); }
    static void RotaralaDerecha1Click(TForm1& w) { w.RotaralaDerecha1Click(); }
    static void Mostraropciones1Click(TForm1& w) { w.Mostraropciones1Click(); }
    static void Pinta_Negro_Form3(TForm1& w) { w.Pinta_Negro_Form3(); }

    // ---- Colour labels and stars ----
    static void Set_BDD_Color(TForm1& w, const QString& codigo) { w.Set_BDD_Color(codigo); }
    static void Set_BDD_Puntuacion(TForm1& w, int estrellas) { w.Set_BDD_Puntuacion(estrellas); }

    // ---- Grid order, sorting, drag and delete ----
    static void Update_BDD_Orden(TForm1& w) { w.Update_BDD_Orden(); }
    static void Ordenar1Click(TForm1& w) { w.Ordenar1Click(); }
    static void Ordenarportipodeimagen1Click(TForm1& w) { w.Ordenarportipodeimagen1Click(); }
    static void Ordenarportamaodeimagen1Click(TForm1& w) { w.Ordenarportamaodeimagen1Click(); }
    static void Ordenarporfechadecreacin1Click(TForm1& w) { w.Ordenarporfechadecreacin1Click(); }
    static void Ordenarporfechadeedicion(TForm1& w) { w.Ordenarporfechadeedicion(); }
    static void ImageEnFolderMView1EndDrag(TForm1& w, int from, int to) { w.ImageEnFolderMView1EndDrag(from, to); }
    static void Borrarimagenfsica1Click(TForm1& w) { w.Borrarimagenfsica1Click(); }
    static void ROTA1Click(TForm1& w) { w.ROTA1Click(); }

    // ---- Folder watching ----
    static void ImageEnFolderMView1AutoRefresh(TForm1& w, plat::FolderChange change, const QString& path)
    {
        w.ImageEnFolderMView1AutoRefresh(change, path);
    }
    static int Cambios_Carpeta_Pendientes(const TForm1& w) { return w.Cambios_Carpeta_Pendientes(); }
    static int Esperas_Escritor_Pendientes(const TForm1& w) { return w.Esperas_Escritor_Pendientes(); }

    // ---- Projects, recent projects and favourite folders ----
    static bool Guardar_Proyecto(TForm1& w, int modo) { return w.Guardar_Proyecto(modo); }
    static bool Abrir_Proyecto(TForm1& w, bool desdeDialogo, const QString& path)
    {
        return w.Abrir_Proyecto(desdeDialogo, path);
    }
    static void Add_Menu_Recientes(TForm1& w, const QString& path) { w.Add_Menu_Recientes(path); }
    static bool Actualiza_Carpetas_Favoritas(TForm1& w) { return w.Actualiza_Carpetas_Favoritas(); }
    static void ToolButton12Click(TForm1& w) { w.ToolButton12Click(); }
    static void ToolButton13Click(TForm1& w) { w.ToolButton13Click(); }
    static void ListBox2DblClick(TForm1& w) { w.ListBox2DblClick(); }
    static void ListBox2StartDrag(TForm1& w) { w.ListBox2StartDrag(); }
    static void ListBox2DragDrop(TForm1& w, const QPoint& position) { w.ListBox2DragDrop(position); }
    static void Msica1Click(TForm1& w) { w.Msica1Click(); }

    // ---- Information panel ----
    static void MuestraHistograma(TForm1& w) { w.MuestraHistograma(); }
    static void MuestraInfoImagen(TForm1& w) { w.MuestraInfoImagen(); }
    static std::array<plat::HistogramBox*, 5> histogramBoxes(const TForm1& w) { return w.histogramBoxes(); }

    // ---- Language, dropped files, menu commands ----
    static bool Traduce_Todo(TForm1& w) { return w.Traduce_Todo(); }
    static void WMDropFiles(TForm1& w, const QList<QUrl>& urls) { w.WMDropFiles(urls); }
    static QString Nombre_Fichero_Configuracion(const QString& elegido)
    {
        return TForm1::Nombre_Fichero_Configuracion(elegido);
    }
    static QStringList toolCommandNames() { return TForm1::toolCommandNames(); }
    static QAction* menuEntry(TForm1& w, const QString& name) { return w.menuEntry(name); }
    static const QStringList& wiringFaults(const TForm1& w) { return w.wiringFaults(); }

    // ---- Texts ----
    static QString Texto(const TForm1& w, int form, const QString& key) { return w.Texto(form, key); }

    // ---- Thumbnail grid ----
    static QStringList gridFiles(const TForm1& w) { return w.gridFiles(); }
    static void gridAppend(TForm1& w, const QString& path) { w.gridAppend(path); }
    static void gridSelectAll(TForm1& w) { w.gridSelectAll(); }
    static QList<int> gridSelectedInOrder(const TForm1& w) { return w.gridSelectedInOrder(); }
    static qint64 gridFileSize(const TForm1& w, int index) { return w.gridFileSize(index); }
};
