#pragma once
// qxcam's control window: the camera's name and state, its settings, the
// storage mode, the shutter button, the battery, the capture folder, the
// download progress and both clocks; a wider view adds the clock
// synchronisation. A hidden memo keeps the debug log.
#include "qxcam/TrayIcon.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class TForm2; }

class TForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 200;
    static constexpr int kWideWidth = 450;
    static constexpr int kReconnectPollMs = 5000;

    // arguments: the command line after the program's name (capture folder,
    // storage mode, naming mode); missing ones count as empty.
    explicit TForm2(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm2() override;

    std::unique_ptr<Ui::TForm2> ui;

    // Set by a successful connection, cleared when none is found and when the camera switches off.
    bool CameraConnected = false;
    QTimer Timer1;      // reconnect poll, every 5 s while no camera is connected
    QTimer Timer_Reloj; // the clocks, every second
    TrayIcon JvTrayIcon1;

    // The computer's clock as the window shows it: "5/3/2018 9:7:2".
    static QString FechaHoraSistema(const QDateTime& now);

    // Command-line argument n (1 to 3); empty when not given.
    QString ParamStr(int n) const;
    // The capture folder as the status bar shows it.
    QString statusText() const;

    // ---- Events ----
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void Timer_RelojTimer();
    void Image1MouseEnter();
    void Image1MouseLeave();
    void Image1Click();
    void TrackBar1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ComboBox1Change();
    // Puts the compensation bar where the text of Label9 says.
    void TrackBar_Posicion_Exposicion();

    // A plain message over this window (which stays on top of the others),
    // waiting for OK.
    void Mensaje(const QString& text);
    // A warning that must not go unseen (a shot that could not be saved): a
    // tray balloon where there is a tray, else a message over this window that
    // does not wait for OK, so that later shots keep arriving; also in the
    // status bar and the log.
    void Aviso(const QString& text);
    // A tray balloon where there is a tray; in the status bar for a while otherwise.
    void Globo(const QString& title, const QString& text, TrayIcon::Kind kind);

    // Connects when the probe found a camera; else (or when the connection
    // fails) shows "Desconectada" and polls again.
    void Conecta(const QString& description);

    // ---- What the camera layer tells ----
    // A line of the debug log (the hidden memo), and a line of 58 "-".
    void AnotaLog(const QString& line);
    void AnotaSeparador();
    // The download of a shot at `percent` (0..100), painted at once: the
    // download holds the event loop.
    void ProgresoDescarga(int percent);
    // The download is over (saved or not): the bar back at 0.
    void VaciaProgresoDescarga();
    // A camera setting changed: shows the camera's settings, battery and
    // colour temperature as read from it now.
    void PropiedadesCambiadas();
    // The camera switched off: everything shows "n.a", the user is told and
    // the reconnect poll starts.
    void CamaraApagada();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setWidth(int width);

    QStringList arguments_;
    bool shown_ = false;
    bool closed_ = false;
    bool initFailureShown_ = false;
};

extern TForm2* Form2;
