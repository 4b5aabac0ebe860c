#include "mainwindow/Unit1.h"

#include "services/ProcesosImagen.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    ProcesosImagen::SetModoPortableSource([this] { return Modo_Portable; });
    setWindowTitle(QStringLiteral("Orvinta 64 Bits - Beta"));
    resize(1280, 800);
}

TForm1::~TForm1()
{
    ProcesosImagen::SetModoPortableSource({});
}
