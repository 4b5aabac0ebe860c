#include "mainwindow/external/Form10_DeteccionEditores.h"

#include "mainwindow/external/DeteccionEditores.h"
#include "platform/dialogs.h"
#include "ui_Form10_DeteccionEditores.h"

TForm10* Form10 = nullptr;

TForm10::TForm10(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm10>())
{
    ui->setupUi(this);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm10::Button2Click);
}

TForm10::~TForm10() = default;

bool TForm10::EnumInstalledSoftware()
{
    const DeteccionEditores::Resultado resultado = DeteccionEditores::EnumInstalledSoftware();
    ui->ListBox2->addItems(resultado.lineas);
    return resultado.ok;
}

void TForm10::FormShow() { EnumInstalledSoftware(); }

void TForm10::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm10::Button2Click()
{
    const QString program = plat::dialogs().openFileName(this, windowTitle(), QString(), QStringLiteral("Editor (*)"));
    if (!program.isEmpty())
        ui->Edit1->setText(program);
}
