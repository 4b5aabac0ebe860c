#pragma once
// The delete window: removes the GPS data of the photos that were selected
// in the grid when it was shown (JPEG files only), with a progress bar. It
// stops at the first photo that cannot be rewritten and stays open so the
// user sees where; closing it stops the deletion. A link to a photo in
// another folder is left as it is, named in a message, and the deletion goes
// on with the next photo. It also carries the grid's
// "delete GPS data" command: a question first, then one photo directly or
// several through this window.
#include "geotag/gpx/GpsBatch.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>

namespace Ui { class TForm35; }
class ToolHost;

class TForm35 : public QDialog {
    Q_OBJECT
public:
    explicit TForm35(ToolHost& host, QWidget* parent = nullptr);
    ~TForm35() override;

    std::unique_ptr<Ui::TForm35> ui;
    QTimer Timer1;

    // The grid command "BorrarinformacinGPS1".
    void BorrarinformacinGPS1Click();
    // Deletes the GPS data of these photos modally.
    void Borrar(QStringList paths);

    void FormShow();
    void Timer1Timer();

    int i_timer_borrar_gps() const { return run_ ? run_->position() : 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    ToolHost& host_;
    std::optional<gpx::GpsDeleteRun> run_;
    QStringList paths_;
    bool enPaso_ = false;
};

extern TForm35* Form35;
