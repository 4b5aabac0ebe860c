#pragma once
// The IPTC editor: nine IPTC texts of JPEG photos (caption, title, keywords,
// credits, place) shown, edited and written back into the photos in place.
// It edits either one file named by its caller (Label2 holds its path) or
// the JPEG photos selected in the grid, shown as a strip of thumbnails: the
// texts of the picked photo are applied to it, or the same texts to every
// photo of the strip. Writes run off the interface thread, one photo at a
// time (several side by side for the whole strip), through the metadata
// engine (atomic; read-only photos refused, and links to photos in other
// folders, which the message names). Only the fields the user typed in are
// written as typed; the others keep their datasets as the photo stores them.
#include "tools/iptc/IptcBatch.h"
#include "tools/iptc/IptcFields.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

namespace Ui { class TForm4; }
namespace iptc_editor { class LengthLimit; }
class QListWidgetItem;
class ToolHost;
class ScopeGuard;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(ToolHost& host, QWidget* parent = nullptr);
    ~TForm4() override;

    std::unique_ptr<Ui::TForm4> ui;
    QTimer Timer1; // fills the strip, one photo a tick

    // Position in the selected photos while the strip fills, and photos of
    // the strip done while apply-to-all runs.
    int i_timer2 = 0;
    int i_timer4 = 0;

    // Shows the editor modally on one photo (the review window's IPTC button,
    // the map's floating preview).
    void EditaFichero(const QString& path);
    // Shows the editor modally on the grid's selected photos (the tool bar
    // and the pop-up entry: only when the grid holds a photo).
    void EditaSeleccion();

    // The nine fields from the strip's selected photo.
    void Muestra_Metadatos();
    // Writes the nine fields into `file`, off the interface thread; the
    // outcome arrives in the event loop (see isWriting).
    void Inserta_Metadatos(const QString& file);
    // Apply-to-all's end: its one message. Every photo written: (4, "MsgBox3");
    // otherwise how many were written and each photo left, named with why.
    void Timer2Timer();

    void FormShow();
    void FormClose();
    void Timer1Timer();
    void ImageEnMView1ImageSelect();
    void Button1Click();
    void Button2Click();
    void Button3Click() {}

    // Field counters: the focused field's length against its limit.
    void Memo1Change() { FieldChange(iptc_editor::Caption); }
    void Memo1Enter() { FieldEnter(iptc_editor::Caption); }
    void Memo1Exit() { FieldExit(); }
    void Edit1Change() { FieldChange(iptc_editor::Title); }
    void Edit1Enter() { FieldEnter(iptc_editor::Title); }
    void Edit1Exit() { FieldExit(); }
    void Edit5Change() { FieldChange(iptc_editor::Creator); }
    void Edit5Enter() { FieldEnter(iptc_editor::Creator); }
    void Edit5Exit() { FieldExit(); }
    void Edit6Change() { FieldChange(iptc_editor::JobTitle); }
    void Edit6Enter() { FieldEnter(iptc_editor::JobTitle); }
    void Edit6Exit() { FieldExit(); }
    void Memo4Change() { FieldChange(iptc_editor::Copyright); }
    void Memo4Enter() { FieldEnter(iptc_editor::Copyright); }
    void Memo4Exit() { FieldExit(); }
    void Memo3Change() { FieldChange(iptc_editor::Keywords); }
    void Memo3Enter() { FieldEnter(iptc_editor::Keywords); }
    void Memo3Exit() { FieldExit(); }
    void Edit8Change() { FieldChange(iptc_editor::City); }
    void Edit8Enter() { FieldEnter(iptc_editor::City); }
    void Edit8Exit() { FieldExit(); }
    void Edit10Change() { FieldChange(iptc_editor::Province); }
    void Edit10Enter() { FieldEnter(iptc_editor::Province); }
    void Edit10Exit() { FieldExit(); }
    void Edit11Change() { FieldChange(iptc_editor::Country); }
    void Edit11Enter() { FieldEnter(iptc_editor::Country); }
    void Edit11Exit() { FieldExit(); }

    // The photo whose texts the fields show and Aplicar writes; empty when
    // none could be read.
    QString fileShown() const { return shownPath_; }
    QStringList stripFiles() const;
    iptc_editor::FieldTexts fieldTexts() const;
    void setFieldText(iptc_editor::Field field, const QString& text);
    bool isFilling() const { return Timer1.isActive(); }
    bool isWriting() const { return batch_ != nullptr; }
    bool isApplyingToAll() const { return applyingToAll_; }
    // Photos of the strip still waiting for their thumbnail.
    int thumbnailsPending() const { return pendingThumbnails_; }

    // Closing: as the window's FormClose.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldChange(int field);
    void FieldEnter(int field);
    void FieldExit();
    QWidget* fieldWidget(int field) const;
    void showCounter(int field, qsizetype length);
    void clearFields();
    void appendToStrip(const QString& path, bool withThumbnail);
    void requestThumbnail(const QString& path);
    void thumbnailArrived(quint64 generation, const QString& path, const QImage& image);
    // The fields as they are now, against what was loaded from the photo shown.
    iptc_editor::FieldEdit currentEdit() const;
    void startWriting(const QStringList& files, const iptc_editor::FieldEdit& edit);
    void photoWritten(const QString& path, const meta::WriteResult& result);
    void writingFinished();
    void updateButtons();
    bool message(const QString& title, const QString& text, int kind);

    ToolHost& host_;
    std::array<iptc_editor::LengthLimit*, iptc_editor::FieldCount> limits_{};
    QString shownPath_;
    // The shown photo's datasets and the texts the fields showed for them
    // once loaded: a field still showing its text was not typed in.
    iptc_editor::FieldValues loadedValues_;
    iptc_editor::FieldTexts loadedTexts_;
    QStringList selection_; // the grid's selected photos when the window was shown
    // A strip fill or thumbnail that belongs to an earlier showing is dropped.
    quint64 generation_ = 0;
    int pendingThumbnails_ = 0;
    bool shown_ = false;
    // The writes under way, and the guard that keeps the folder watching
    // from taking them for another program's.
    QPointer<iptc_editor::IptcBatch> batch_;
    // The texts being written: once the shown photo holds them, they are
    // what the fields were loaded with.
    iptc_editor::FieldTexts writtenTexts_;
    std::unique_ptr<ScopeGuard> writeGuard_;
    bool applyingToAll_ = false;
    // Apply-to-all: its photos, those written, and those left with why (in list order).
    int applyCount_ = 0;
    int applyWritten_ = 0;
    QList<std::pair<int, std::pair<QString, meta::WriteStatus>>> applyLeft_;
};

extern TForm4* Form4;
