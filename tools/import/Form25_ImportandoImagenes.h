#pragma once
// The import's progress window: it runs the copy of the plan it was handed
// (tools/import), shows the file being copied and the files done, and at the
// end says how many photos took a free name (or were there already), starts
// the chosen program, offers to open the destination folder and can make the
// destination the main window's folder. Cancel, or closing the
// window, stops the copy within one chunk; what was copied (and moved) stays.
#include "services/ToolHost.h"
#include "tools/import/ImportCopier.h"
#include "tools/import/ImportPlan.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui { class TForm25; }

class TForm25 : public QDialog {
    Q_OBJECT
public:
    explicit TForm25(ToolHost& host, QWidget* parent = nullptr);
    ~TForm25() override;

    std::unique_ptr<Ui::TForm25> ui;

    // ---- Set by the import window before showing ----
    // The folders the window names: the source (Label1) and the destination (Label2).
    void MuestraCarpetas(const QString& origen, const QString& destino);
    import::ImportPlan Plan;
    bool AbrirEnPrograma = false; // make the destination the main window's folder at the end
    QString ProgramaAlFinal;      // program (or file) started at the end; empty for none
    // Called when the window closes (the import window recounts its view).
    std::function<void()> AlCerrar;

    void FormShow();
    void Button1Click();
    void FormClose();

    bool CopiaEnMarcha() const { return copier_.isRunning(); }
    const import::ImportResult& Resultado() const { return copier_.result(); }
    // The lines of the end message on photos that took a free name or were there already; empty for none.
    static QString Resumen(const import::ImportResult& result);
    // What stopped the import of `plan`: the photo it stopped at, named, and
    // why, with the folder concerned; empty when it did not stop on a photo.
    static QString Causa(const import::ImportResult& result, const import::ImportPlan& plan);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void onFileStarted(int index, const QString& source);
    void onFileFinished(int index, const QString& target);
    void onFileProgress(int index, qint64 bytes, qint64 size);
    void onFinished(const import::ImportResult& result);
    // Starts the program, asks `question` (open the destination?) and opens the folder in the main window.
    void final(const QString& question);
    void startProgram();

    ToolHost& host_;
    import::Copier copier_;
    QString current_;
    bool ending_ = false;
};

extern TForm25* Form25;
