#pragma once
// The export window: the photos selected in the grid written into another
// folder under names built from a pattern ("%d" number, "%s" name), copied
// byte for byte or, for JPEG files when resizing, re-encoded at a given size
// and quality, optionally with a new print resolution. The work runs on the
// decode threads; the outputs are put in place in list order; Cancel stops
// it. Closing the window leaves a running export to its end.
#include "tools/export/ExportCheck.h"
#include "tools/export/ExportJob.h"
#include "tools/export/ExportStep.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace Ui { class TForm13; }
class QPainter;
class QStyleOptionViewItem;
class QModelIndex;
class ToolHost;

class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(ToolHost& host, QWidget* parent = nullptr);
    ~TForm13() override;

    std::unique_ptr<Ui::TForm13> ui;

    // The export command: shows the window modally when the grid holds a photo.
    void ToolButton10Click();

    void FormShow();
    void Parsear_Ficheros();
    void Edit1Change();
    void Button2Click();
    void Button1Click();
    void Button3Click();
    void CheckBox1Click();
    void TrackBar1Change();
    void CheckBox2Click();
    void ComboBox1Change();
    void ListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The entries: full paths of the sources (as the window was shown) and
    // the output names.
    QStringList sources() const { return sources_; }
    QStringList outputNames() const;
    bool isExporting() const;
    export_images::ExportJob* job() const { return job_; }

    // Closing: as the window's FormClose.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startExport(const QList<export_images::ExportItem>& items, const export_images::ExportSettings& settings);
    void itemDone(int index, export_images::Route route, const QString& source);
    void exportFailed(int index, export_images::Outcome outcome, export_images::SourceTrouble trouble);
    // The damaged sources of the export so far, named, before `text`.
    QString withDamagedNamed(const QString& text) const;
    void dpiFailed(bool notRead);
    void finishing();
    void backToIdle();
    void setEditing(bool editable);
    void endJob();
    bool message(const QString& title, const QString& text, int kind);
    void plainMessage(const QString& text);
    QWidget* messageOwner();

    ToolHost& host_;
    QStringList sources_;
    QPointer<export_images::ExportJob> job_;
    QString jobDestination_;
    QStringList damaged_; // names of sources resized though damaged, this export
    bool shown_ = false;
};

extern TForm13* Form13;
