#include "tools/import/Form25_ImportandoImagenes.h"

#include "platform/launcher.h"
#include "tools/common/Mensajes.h"
#include "ui_Form25_ImportandoImagenes.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>

#include <cstring>

TForm25* Form25 = nullptr;

using herr::Texto;

TForm25::TForm25(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm25>())
    , host_(host)
{
    ui->setupUi(this);
    ui->Button1->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    connect(ui->Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    connect(&copier_, &import::Copier::fileStarted, this, &TForm25::onFileStarted);
    connect(&copier_, &import::Copier::fileFinished, this, &TForm25::onFileFinished);
    connect(&copier_, &import::Copier::fileProgress, this, &TForm25::onFileProgress);
    connect(&copier_, &import::Copier::finished, this, &TForm25::onFinished);
}

TForm25::~TForm25() = default;

void TForm25::MuestraCarpetas(const QString& origen, const QString& destino)
{
    ui->Label1->setText(origen);
    ui->Label2->setText(destino);
}

void TForm25::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm25::FormShow()
{
    ending_ = false;
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(int(Plan.items.size()));
    ui->ProgressBar1->setValue(0);
    ui->StatusBar1->clearMessage();
    if (!copier_.isRunning() && !Plan.items.isEmpty())
        copier_.start(Plan);
}

void TForm25::onFileStarted(int, const QString& source)
{
    current_ = source;
    ui->StatusBar1->showMessage(source);
}

void TForm25::onFileProgress(int, qint64 bytes, qint64 size)
{
    if (size > 0)
        ui->StatusBar1->showMessage(QStringLiteral("%1  (%2%)").arg(current_).arg(bytes * 100 / size));
}

void TForm25::onFileFinished(int index, const QString&) { ui->ProgressBar1->setValue(index + 1); }

QString TForm25::Resumen(const import::ImportResult& result)
{
    QStringList lines;
    if (result.renamed > 0)
        lines << Texto(25, QStringLiteral("Resumen_Renombradas")).arg(result.renamed);
    if (result.alreadyThere > 0)
        lines << Texto(25, QStringLiteral("Resumen_YaEstaban")).arg(result.alreadyThere);
    return lines.join(QLatin1Char('\n'));
}

QString TForm25::Causa(const import::ImportResult& result, const import::ImportPlan& plan)
{
    if (result.failedIndex < 0 || result.failedIndex >= plan.items.size())
        return {};
    const QFileInfo photo(plan.items.at(result.failedIndex).source);
    const auto shown = [](const QString& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder)); };
    const QString source = shown(photo.absolutePath());
    const QString destination = shown(plan.destination);
    // The system's words where it gave a number. Without one the reason is our
    // own log line, in English: the user reads a text of their language instead.
    const QString system = QString::fromLocal8Bit(std::strerror(result.error));
    // Texts with "%3" say the system's words too.
    const auto text = [&](const char* key, const QString& folder, bool withSystem = false) {
        const QString pattern = Texto(25, QLatin1String(key));
        return withSystem ? pattern.arg(photo.fileName(), folder, system) : pattern.arg(photo.fileName(), folder);
    };
    const bool systemSaid = result.error != 0;
    using import::Trouble;
    switch (result.trouble) {
    case Trouble::None:
        break;
    case Trouble::DestinationFull:
        return text("Causa_DestinoLleno", destination);
    case Trouble::DestinationDenied:
        return text("Causa_DestinoSinPermiso", destination);
    case Trouble::DestinationReadOnly:
        return text("Causa_DestinoSoloLectura", destination);
    case Trouble::DestinationFault:
        return systemSaid ? text("Causa_DestinoFallo", destination, true)
                          : text("Causa_DestinoFalloSinCausa", destination);
    case Trouble::CopyDiffers:
        return text("Causa_CopiaDistinta", destination);
    case Trouble::SourceMissing:
        return text("Causa_OrigenNoEsta", source);
    case Trouble::SourceUnreadable:
        // Opened without an error, the name led to a pipe, a device or a folder.
        return systemSaid ? text("Causa_OrigenIlegible", source, true) : text("Causa_OrigenNoEsArchivo", source);
    case Trouble::SourceChanged:
        return text("Causa_OrigenCambiado", source);
    case Trouble::SourceReadOnly:
        return text("Causa_OrigenSoloLectura", source);
    case Trouble::SourceDiskReadOnly:
        return text("Causa_OrigenProtegido", source);
    case Trouble::SourceDenied:
        return text("Causa_OrigenSinPermiso", source);
    case Trouble::SourceNotDeleted:
        // Without an error, the photo changed (or was replaced) after it was copied.
        return systemSaid ? text("Causa_OrigenNoBorrada", source, true)
                          : text("Causa_OrigenCambiadaTrasCopia", source);
    }
    return {};
}

void TForm25::onFinished(const import::ImportResult& result)
{
    ending_ = true;
    // Whatever the end, the photographer learns which photos took another name.
    const QString resumen = Resumen(result);
    const auto con = [&resumen](const QString& text) {
        return resumen.isEmpty() ? text : resumen + QStringLiteral("\n\n") + text;
    };
    // A stop says so first, then names the photo and what kept it from being
    // imported, then what became of the photos before it.
    const QString causa = Causa(result, Plan);
    const auto parada = [&](const QString& text) {
        QStringList parts{text};
        for (const QString& part : {causa, resumen})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QStringLiteral("\n\n"));
    };
    switch (result.end) {
    case import::ImportEnd::Completed:
        final(con(Texto(25, QStringLiteral("QuestionBox1"))));
        break;
    case import::ImportEnd::CopyFailed:
        host_.log(QStringLiteral("Importación: ") + result.reason);
        // In a move the photos before it left the source: they were moved, not copied.
        herr::Mensaje(QStringLiteral("Error"),
                      parada(Plan.move ? Texto(25, QStringLiteral("MsgBox1_Mover")) : Texto(25, QStringLiteral("MsgBox1"))),
                      3);
        break;
    case import::ImportEnd::DeleteFailed:
        host_.log(QStringLiteral("Importación: ") + result.reason);
        herr::Mensaje(QStringLiteral("Error"), parada(Texto(25, QStringLiteral("MsgBox3"))), 3);
        break;
    case import::ImportEnd::Cancelled:
        herr::Mensaje(QStringLiteral("Info"),
                      con(Plan.move ? Texto(25, QStringLiteral("MsgBox2_Mover")) : Texto(25, QStringLiteral("MsgBox2"))),
                      0);
        break;
    }
    close();
}

void TForm25::startProgram()
{
    const QFileInfo program(ProgramaAlFinal);
    bool started = false;
    if (program.isFile() && program.isExecutable())
        started = plat::launcher().startDetached(program.absoluteFilePath(), {}, program.absolutePath());
    else if (program.exists())
        // A job file of another program or a script: its own program opens it.
        started = plat::launcher().openUrl(QUrl::fromLocalFile(program.absoluteFilePath()));
    if (!started)
        host_.log(QStringLiteral("Importación: no se pudo iniciar ") + ProgramaAlFinal);
}

void TForm25::final(const QString& question)
{
    if (!ProgramaAlFinal.isEmpty())
        startProgram();
    const QString destination = Plan.destination;
    if (herr::Pregunta(QStringLiteral("Orvinta"), question))
        plat::launcher().openUrl(QUrl::fromLocalFile(destination));
    if (AbrirEnPrograma) {
        QString folder = destination;
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        host_.openFolder(folder);
    }
}

void TForm25::Button1Click() { copier_.cancel(); }

void TForm25::FormClose()
{
    if (AlCerrar)
        AlCerrar();
}

void TForm25::closeEvent(QCloseEvent* event)
{
    if (copier_.isRunning()) {
        // Closing stops the copy; the window closes when the copier has stopped.
        copier_.cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm25::done(int result)
{
    QDialog::done(result);
    FormClose();
}

void TForm25::reject()
{
    if (copier_.isRunning()) {
        copier_.cancel();
        return;
    }
    QDialog::reject();
}
