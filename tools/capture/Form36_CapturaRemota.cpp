#include "tools/capture/Form36_CapturaRemota.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "ui_Form36_CapturaRemota.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

TForm36* Form36 = nullptr;

namespace {

QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

// A folder as the capture folder is written: always ending in "/".
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TForm36::TForm36(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm36>())
    , CarpetaPrograma(QCoreApplication::applicationDirPath())
    , host_(host)
{
    ui->setupUi(this);
    ui->Label1->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm36::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm36::Button2Click);
    host_.commands().add(cmd::kTetheredEntry, [this] { Sesinfotogrfica1Click(); });
}

TForm36::~TForm36()
{
    if (Form36 == this)
        Form36 = nullptr;
}

void TForm36::Sesinfotogrfica1Click()
{
    ui->Edit2->setText(withSlash(host_.currentFolder()));
    plat::dialogs().execModal(this);
}

void TForm36::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm36::FormShow()
{
    ui->ComboBox1->clear();
    ui->ComboBox1->addItem(Texto(36, "ComboBox1_Opcion1"));
    ui->ComboBox1->addItem(Texto(36, "ComboBox1_Opcion2"));
    ui->ComboBox1->setCurrentIndex(0);
}

QString TForm36::ProgramaQxcam() const { return CarpetaPrograma + QStringLiteral("/qxcam"); }

QStringList TForm36::ArgumentosQxcam() const
{
    const QString storage = ui->RadioButton1->isChecked() ? QStringLiteral("PC_Solo") : QStringLiteral("Camara_PC");
    // An entry counts as chosen only while the box shows its text unchanged.
    QString naming;
    switch (ui->ComboBox1->findText(ui->ComboBox1->currentText(), Qt::MatchExactly)) {
    case 0: naming = QStringLiteral("FileTime-FileDate-FileName"); break;
    case 1: naming = QStringLiteral("FileDate-FileTime-FileName"); break;
    default: break;
    }
    return {ui->Edit2->text(), storage, naming};
}

void TForm36::Button2Click()
{
    QString folder = plat::dialogs().existingDirectory(this, windowTitle(), ui->Edit2->text());
    if (folder.isEmpty())
        return;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    ui->Edit2->setText(withSlash(folder));
    // The main window shows the capture folder at once: its usual folder change.
    host_.openFolder(folder);
}

void TForm36::Button1Click()
{
    const QString program = ProgramaQxcam();
    const QStringList arguments = ArgumentosQxcam();
    if (!QFileInfo(program).isFile()) {
        Form6->MsgBox(QStringLiteral("Error"), Texto(36, "MsgBox0"), TForm6::Error);
        return;
    }
    // One argument each, as they stand: blanks, quotes or "$" in a folder name reach qxcam untouched.
    if (!plat::launcher().startDetached(program, arguments, QString())) {
        Form6->MsgBox(QStringLiteral("Error"), Texto(36, "MsgBox1"), TForm6::Error);
        return;
    }
    accept();
}

void TForm36::Label1Click() { plat::launcher().openUrl(QUrl(QLatin1String(kSupportedCamerasUrl))); }

bool TForm36::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
