/*
 * Runs the watermark's output options window, where radio buttons choose another folder, a name
 * prefix or overwriting the originals. enableChoice greys out the controls of the choices not
 * taken, at construction, at every showing and at each radio click. Button1Click checks the
 * choice, plans the batch over Marca's photos to refuse targets whose names are taken, then starts
 * it through Marca->IniciaLote and closes only when it started. Marca must be set by the watermark
 * window before this window is shown.
 */
#include "tools/watermark/Form18_MarcaDeAguaOpciones.h"

#include "platform/dialogs.h"
#include "tools/common/Mensajes.h"
#include "tools/watermark/Form17_MarcaDeAgua.h"
#include "ui_Form18_MarcaDeAguaOpciones.h"

#include <QDir>
#include <QFileInfo>
#include <QShowEvent>
#include <QStyle>

TForm18* Form18 = nullptr;

using herr::Texto;

TForm18::TForm18(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm18>())
    , host_(host)
{
    ui->setupUi(this);
    // The warning icon belongs to the overwrite choice and is enabled only with it.
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    connect(ui->RadioButton1, &QRadioButton::clicked, this, &TForm18::RadioButton1Click);
    connect(ui->RadioButton2, &QRadioButton::clicked, this, &TForm18::RadioButton2Click);
    connect(ui->RadioButton3, &QRadioButton::clicked, this, &TForm18::RadioButton3Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm18::Button3Click);
    // Run at construction so the controls match the radio buttons' initial state.
    enableChoice();
}

TForm18::~TForm18() = default;

void TForm18::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm18::FormShow()
{
    // The folder field is emptied at every showing, so a folder must be chosen again.
    ui->Edit2->clear();
    enableChoice();
}

void TForm18::enableChoice()
{
    const bool folder = ui->RadioButton1->isChecked();
    const bool prefix = ui->RadioButton2->isChecked();
    const bool overwrite = ui->RadioButton3->isChecked();
    ui->Label4->setEnabled(folder);
    ui->Edit2->setEnabled(folder);
    ui->Button2->setEnabled(folder);
    ui->Label1->setEnabled(prefix);
    for (QWidget* w : {static_cast<QWidget*>(ui->Label2), static_cast<QWidget*>(ui->Label3),
                       static_cast<QWidget*>(ui->Label5), static_cast<QWidget*>(ui->Image1)})
        w->setEnabled(overwrite);
}

void TForm18::RadioButton1Click() { enableChoice(); }
void TForm18::RadioButton2Click() { enableChoice(); }
void TForm18::RadioButton3Click() { enableChoice(); }

void TForm18::Button2Click()
{
    const QString folder = plat::dialogs().existingDirectory(this, windowTitle(), QDir::homePath());
    if (!folder.isEmpty())
        ui->Edit2->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void TForm18::Button1Click()
{
    // Without the watermark window set, the button does nothing.
    if (!Marca)
        return;
    if (ui->RadioButton1->isChecked()) {
        const QString folder = ui->Edit2->text();
        if (folder.trimmed().isEmpty()) {
            herr::Mensaje(QStringLiteral("Info"), Texto(18, QStringLiteral("MsgBox1")), 0);
            return;
        }
        // The typed folder must already exist as a directory.
        if (!QFileInfo(folder).isDir()) {
            herr::Mensaje(QStringLiteral("Error"), Texto(18, QStringLiteral("MsgBox3")), 3);
            return;
        }
        // The dialog closes only when no target name is taken and the batch really started;
        // otherwise it stays open.
        if (!nombresOcupados(watermark::OutputMode::OtherFolder, folder, QStringLiteral("MsgBox2"))
            && Marca->IniciaLote(1, folder))
            accept();
        return;
    }
    if (ui->RadioButton2->isChecked()) {
        if (!nombresOcupados(watermark::OutputMode::Prefix, QString(), QStringLiteral("MsgBox4"))
            && Marca->IniciaLote(2, QString()))
            accept();
        return;
    }
    // Overwriting also needs a yes to the question.
    if (ui->RadioButton3->isChecked()
        && herr::Pregunta(QStringLiteral("Orvinta"), Texto(18, QStringLiteral("QuestionBox1")))
        && Marca->IniciaLote(3, QString()))
        accept();
}

bool TForm18::nombresOcupados(watermark::OutputMode mode, const QString& folder, const QString& key)
{
    // The batch is planned just as IniciaLote plans it, so the names checked are the ones the
    // batch would write.
    const QStringList taken = watermark::takenTargets(watermark::planBatch(Marca->Rutas(), mode, folder), mode);
    if (taken.isEmpty())
        return false;
    QStringList names;
    for (const QString& target : taken)
        names << QFileInfo(target).fileName();
    herr::Mensaje(QStringLiteral("Error"), Texto(18, key) + QStringLiteral("\n\n") + herr::Lista(names), 3);
    return true;
}

void TForm18::Button3Click() { reject(); }
