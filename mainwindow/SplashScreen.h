#pragma once
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class TForm33; }

// The small window shown while the program creates its windows.
class TForm33 : public QWidget {
    Q_OBJECT
public:
    explicit TForm33(QWidget* owner = nullptr);
    ~TForm33() override;

    // Start-up begins at step 1 of a bar that runs from 1 to `ultimoPaso`.
    void EmpiezaCarga(int ultimoPaso);
    // One start-up step: advances the bar; the step after the main window writes the version.
    void Contador();
    void FormShow();
    void Timer1Timer();

    int Paso_Carga = 0;
    QTimer Timer1; // the fade-out; nothing starts it
    std::unique_ptr<Ui::TForm33> ui;
};

extern TForm33* Form33;
