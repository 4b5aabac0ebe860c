#pragma once
// The update window: asks the server for the latest version each time it is
// shown and shows one of three panels (a newer version with the update
// button, up to date, no connection). The update downloads the installer into
// the private temporary folder, starts it and closes the main window.
#include "mainwindow/update/DescargaInstalador.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui { class TForm15; }
class PostServidor;
class QFrame;

class TForm15 : public QDialog {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
    ~TForm15() override;

    std::unique_ptr<Ui::TForm15> ui;

    // What the window shows.
    enum class Estado { Comprobando, Nueva, AlDia, SinConexion };
    Estado estado() const;

    // FormShow, then the window modally (through the dialogs door); its result code.
    int Mostrar();

    // ---- Handlers ----
    // Chooses the panel anew: no connection, or asks the server (the window
    // says it is looking meanwhile) and shows the newer version or up to date.
    void FormShow();
    void Button1Click(); // update
    void Button4Click(); // cancel
    void Button2Click(); // both "Ok" buttons
    void IdHTTP1WorkBegin(qint64 total);
    void IdHTTP1Work(qint64 recibidos, qint64 total);
    void IdHTTP1WorkEnd(DescargaInstalador::Resultado resultado, const QString& fichero);

    // The window's own download client.
    DescargaInstalador IdHTTP1;

    // Sent as "email_cliente" by this window (never an address of the user).
    static constexpr const char* kTextoActualizador = "Actualizador";
    // The progress bar's steps when the size is known, whatever the size.
    static constexpr int kPasosProgreso = 1000;

public slots:
    // Closing, however it happens, stops the query and the download.
    void done(int result) override;

private:
    void muestraPanel(QFrame* panel);
    // What the user is told of a download that failed: what happened and where.
    QString mensajeDescargaFallida(DescargaInstalador::Resultado resultado, const QString& fichero) const;
    void onVersion(int version, bool alcanzado);
    static QString versionPrograma();
    static void log(const QString& line);

    QPointer<PostServidor> consulta_;
};

extern TForm15* Form15;
