#pragma once
// The photo import window: a drive and folder browser, the folder's photos as
// thumbnails with a tick box each, counts and byte totals, and the options of
// the copy (move, open the destination in the program, start a program at
// the end). Importar checks the destination (free space, same files, names
// that clash on a case-blind disk) and hands the copy to the progress window.
#include "services/ToolHost.h"
#include "tools/import/ImportPlan.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui { class TForm32; }
class QFileSystemModel;
class QMenu;
class TForm25;

class TForm32 : public QDialog {
    Q_OBJECT
public:
    // Registers "ToolButton1" and keeps its program path with the main window's settings.
    explicit TForm32(ToolHost& host, QWidget* parent = nullptr);
    ~TForm32() override;

    std::unique_ptr<Ui::TForm32> ui;
    QMenu* PopupMenu1 = nullptr;

    // Byte totals of every photo of the folder and of the ticked ones.
    qint64 bytes_totales_dir = 0;
    qint64 bytes_totales_checked = 0;

    // How the destination's free space is read (statvfs unless a test stubs it).
    import::FreeSpaceReader LeeEspacioLibre;

    // ---- Events ----
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void TrackBar1Change();
    void Update_Numero_Imagenes();
    void Checkseleccin1Click();
    void DesmarcarSeleccin1Click();
    void N1Click();
    void Desmarcartodaslasimgenes1Click();
    // The view's styles (pop-up menu): rows of details, or thumbnails.
    void VerDetalles1Click();
    void VerMiniaturas1Click();
    void EliminarArchivosClick();
    void CheckBox3Click();
    void Button2Click();
    void Button1Click();

    // The folder shown (no closing "/" except the root).
    QString Directory() const { return directory_; }
    // Shows another folder; false when it does not exist.
    bool SetDirectory(const QString& folder);

    // The program started at the end of an import (Edit1's hint); empty when none.
    QString RutaPrograma() const;
    void PonRutaPrograma(const QString& path);
    // Settings: the program path read from / written to the settings store.
    void CargaRutaPrograma();
    DbResult GuardaRutaPrograma();

    // The progress window this one uses (Form25, or its own when Form25 does not exist).
    TForm25& Progreso();

    // The command of the tool button.
    void Mostrar();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rellenaUnidades();
    void setUpMenu();
    void setUpView();
    void reiniciaEtiquetas();
    void textosDeEstilos();
    bool showFolder(const QString& folder, bool reveal);
    // Shows the plan's problem, if any; true when the import may go on.
    bool aceptaPlan(const import::ImportPlan& plan);

    ToolHost& host_;
    QString directory_;
    QFileSystemModel* folders_ = nullptr;
    std::unique_ptr<TForm25> ownProgress_;
};

extern TForm32* Form32;
