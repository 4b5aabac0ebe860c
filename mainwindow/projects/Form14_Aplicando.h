#pragma once
// The relocation window: when a project's photos have moved, it rewrites
// every photo path of the project file to point into the folder the user
// named, keeping each file name. First it lists the stored paths and checks
// which photos are in the new folder (grey line: found, ticked: missing),
// asking before it goes on when some are missing; then it rewrites the paths.
// The window closes itself when it is done and cannot be closed before.
#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace Ui { class TForm14; }
class CataloguePathRewrite;

class TForm14 : public QDialog {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
    ~TForm14() override;

    // Rewrites the project file `project` (`rows` rows, a hint for the bar)
    // to point into `folder`: shows the window modal (Label2 the folder,
    // Label3 the project) with its verification pass running, until it is done.
    void muestraReubicacion(const QString& folder, const QString& project, int rows);

    std::unique_ptr<Ui::TForm14> ui;
    QTimer Timer1; // never started
    QTimer Timer2; // apply pass
    QTimer Timer3; // never started
    QTimer Timer4; // verification pass

    // Rows handled by the verification and the apply pass, and photos found.
    int Indice_Aplicar4 = 0;
    int Indice_Aplicar2 = 0;
    int Ficheros_Existentes = 0;

    void FormShow();
    void Timer4Timer();
    void Timer2Timer();
    void Timer1Timer() {}
    void Timer3Timer() {}

    // A pass is running or its message is up: the window stays open.
    bool Ocupado() const;
    // Escape does nothing while busy.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Fila {
        qint64 id;
        QString path;
        bool reubicar; // false: the photo is still where the row says
    };
    bool leeFilas();
    QString nuevaRuta(const QString& storedPath) const;
    void empiezaAplicar();
    void terminaAplicar();
    void fallaAplicar(QString why); // by value: the text may belong to the copy it discards
    void descartaCopia();
    void cierra();
    bool mensaje(const QString& title, const QString& text, int kind);

    std::vector<Fila> filas_;
    bool lecturaFallida_ = false;
    bool enPaso_ = false;     // inside a tick
    bool preguntando_ = false; // a message of a pass is up
    // The project is rewritten in a private copy inside one transaction and
    // then put in place whole.
    std::unique_ptr<CataloguePathRewrite> copia_;
    QString rutaCopia_;
};

extern TForm14* Form14;
