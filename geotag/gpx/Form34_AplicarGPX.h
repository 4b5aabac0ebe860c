#pragma once
// The apply window: writes the position of every result of the GPX window
// into its photo, whatever the result's state, with a progress bar and a
// stop button. A photo in use, read-only or missing is passed over without
// a word (it is counted as not written); a failed write is reported and the
// next photo follows. Several photos are written at once on worker threads;
// the window follows them in list order.
#include "geotag/gpx/GpsBatch.h"
#include "services/ToolHost.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class TForm34; }

class TForm34 : public QDialog {
    Q_OBJECT
public:
    explicit TForm34(ToolHost& host, QWidget* parent = nullptr);
    ~TForm34() override;

    std::unique_ptr<Ui::TForm34> ui;
    QTimer Timer1;

    // Writes these results modally; `written(i)` follows each photo written.
    // Returns which photos were written and which were not.
    gpx::GpsApplySummary Aplicar(QList<gpx::GpsWrite> results, std::function<void(int)> written = {});

    void FormShow();
    void Timer1Timer();
    void Button1Click();
    void FormClose();

    int i_timer_aplicar_gpx() const { return run_ ? run_->position() : 0; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // What a finished photo means for the window; false when a message was shown.
    bool Informa(const gpx::GpsApplyRun::Result& result, bool quiet);
    void Termina();

    ToolHost& host_;
    ScopeGuard ownWrites_; // the main window ignores these writes while they happen
    std::optional<gpx::GpsApplyRun> run_;
    std::function<void(int)> written_;
    gpx::GpsApplySummary resumen_;
    bool enPaso_ = false;
};

extern TForm34* Form34;
