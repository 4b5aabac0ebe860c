#pragma once
#include <QMainWindow>

// The main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    const QString Version_Programa = QStringLiteral("120");
    const bool Modo_Portable = false;
};

extern TForm1* Form1;
