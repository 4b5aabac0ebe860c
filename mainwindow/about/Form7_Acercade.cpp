#include "mainwindow/about/Form7_Acercade.h"

#include "mainwindow/Unit1.h"
#include "mainwindow/external/ProgramasExternos.h"
#include "platform/dialogs.h"
#include "platform/library_versions.h"
#include "platform/metadata/library_version.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteTraductor.h"
#include "ui_Form7_Acercade.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>

#include <sqlite3.h>

TForm7* Form7 = nullptr;

namespace {

// A change log is a few pages; a bigger file is not one.
constexpr qint64 kChangelogMaximo = 1 << 20;

} // namespace

TForm7::TForm7(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm7>())
    , Changelog(RutaChangelog())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &TForm7::Timer1Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    ui->Label6->installEventFilter(this);
    FormCreate();
}

TForm7::~TForm7() = default;

void TForm7::SetAlphaBlendValue(int value)
{
    alpha_ = qBound(0, value, 255);
    // The window's own opacity: what a compositing desktop shows. The X
    // property it becomes waits in the toolkit's output buffer until
    // something else is drawn; a fade draws nothing else, so each step is
    // sent on its way at once.
    setWindowOpacity(alpha_ / 255.0);
    if (isVisible())
        QGuiApplication::sync();
}

void TForm7::FormCreate()
{
    SetAlphaBlendValue(0);
    Timer1.stop();
    ui->Memo2->setPlainText(Creditos());
}

QString TForm7::RutaChangelog()
{
    return ProcesosImagen::JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("CHANGELOG.txt"));
}

QString TForm7::Creditos()
{
    const QString lines[] = {
        SQLiteTraductor::SQLiteTraductor_GetText(7, "Creditos"),
        QStringLiteral("Qt %1 - The Qt Company (LGPL 3)").arg(plat::qtVersion()),
        QStringLiteral("SQLite %1 - D. Richard Hipp (public domain)").arg(QString::fromLatin1(sqlite3_libversion())),
        QStringLiteral("Exiv2 %1 - Exiv2 authors (GPL 2+)").arg(meta::libraryVersion()),
        QStringLiteral("LibRaw %1 - LibRaw LLC (LGPL 2.1 / CDDL 1.0)").arg(plat::librawVersion()),
        QStringLiteral("libjpeg-turbo %1 - libjpeg-turbo project, Independent JPEG Group (BSD / IJG)")
            .arg(plat::jpegTurboVersion()),
        SQLiteTraductor::SQLiteTraductor_GetText(7, "CreditosDibujos"),
    };
    QStringList text;
    for (const QString& line : lines)
        text << line;
    return text.join(QLatin1Char('\n'));
}

int TForm7::Mostrar()
{
    FormShow();
    return plat::dialogs().execModal(this);
}

void TForm7::FormShow()
{
    // Without a readable change log the window still shows, its log empty.
    QString changelog;
    QFile file(Changelog);
    if (file.open(QIODevice::ReadOnly))
        changelog = QString::fromUtf8(file.read(kChangelogMaximo));
    ui->Memo1->setPlainText(changelog);
    ui->Label3->setText(ProcesosImagen::Dame_Version_Formateada(
        Form1 ? Form1->Version_Programa : QLatin1String(TForm1::kVersionPrograma)));
    SetAlphaBlendValue(0);
    Timer1.start();
}

void TForm7::Timer1Timer()
{
    if (alpha_ < 255) {
        SetAlphaBlendValue(alpha_ + 1);
        return;
    }
    SetAlphaBlendValue(255);
    Timer1.stop();
}

void TForm7::FormClose()
{
    Timer1.stop();
    SetAlphaBlendValue(0);
}

void TForm7::done(int result)
{
    QDialog::done(result);
    FormClose();
}

void TForm7::Button1Click() { accept(); }

void TForm7::Label6Click() { ProgramasExternos::AbreWeb(ProgramasExternos::Web()); }

void TForm7::Label1Click() { ProgramasExternos::AbreWeb(ProgramasExternos::Web()); }

bool TForm7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Label6 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label6Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
