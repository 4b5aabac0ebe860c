#include "tools/export/Form13_ExportarImagenes.h"

#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/ToolHost.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "services/msgbox/ProgramMessage.h"
#include "tools/export/ExportJob.h"
#include "tools/export/ExportNaming.h"
#include "ui_Form13_ExportarImagenes.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

TForm13* Form13 = nullptr;

using namespace export_images;

namespace {

QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

// The text of a check's message key.
QString checkMessage(const QString& key)
{
    if (key == QLatin1String("MsgBox1"))
        return Texto(13, "MsgBox1");
    if (key == QLatin1String("MsgBox2"))
        return Texto(13, "MsgBox2");
    if (key == QLatin1String("MsgBox7"))
        return Texto(13, "MsgBox7");
    if (key == QLatin1String("MsgBox9"))
        return Texto(13, "MsgBox9");
    if (key == QLatin1String("MsgBox10"))
        return Texto(13, "MsgBox10");
    if (key == QLatin1String("MsgBox11"))
        return Texto(13, "MsgBox11");
    if (key == QLatin1String("MsgBox12"))
        return Texto(13, "MsgBox12");
    if (key == QLatin1String("MsgBox14"))
        return Texto(13, "MsgBox14");
    return Texto(13, "MsgBox13");
}

// The source list draws a photo icon before each name.
class SourceListDelegate final : public QStyledItemDelegate {
public:
    explicit SourceListDelegate(const TForm13* form, QObject* parent)
        : QStyledItemDelegate(parent)
        , form_(form)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        form_->ListBox1DrawItem(painter, option, index);
    }

private:
    const TForm13* form_;
};

} // namespace

TForm13::TForm13(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm13>())
    , host_(host)
{
    ui->setupUi(this);
    setFixedSize(size());
    // Options that do not apply now look it.
    setStyleSheet(QStringLiteral("QLabel:disabled, QLineEdit:disabled, QComboBox:disabled { color: #808080; }"));
    ui->ListBox1->setItemDelegate(new SourceListDelegate(this, ui->ListBox1));

    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm13::Edit1Change);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm13::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm13::Button3Click);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TForm13::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TForm13::CheckBox2Click);
    connect(ui->TrackBar1, &QSlider::valueChanged, this, &TForm13::TrackBar1Change);
    connect(ui->ComboBox1, &QComboBox::activated, this, &TForm13::ComboBox1Change);

    host_.commands().add(cmd::kExportButton, [this] { ToolButton10Click(); });
    host_.commands().add(cmd::kExportEntry, [this] { ToolButton10Click(); });
}

TForm13::~TForm13()
{
    if (job_)
        job_->cancel();
    delete job_;
}

void TForm13::ToolButton10Click()
{
    if (host_.photoCount() < 1 || isVisible())
        return;
    plat::dialogs().execModal(this);
}

void TForm13::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm13::done(int result)
{
    // A running export goes on to its end (or Cancel) with the window closed.
    shown_ = false;
    QDialog::done(result);
}

void TForm13::FormShow()
{
    // A running export keeps its lists and destination on screen.
    if (isExporting())
        return;
    ui->ListBox1->clear();
    ui->ListBox2->clear();
    ui->Edit2->clear();
    // In grid order: "%d" numbers the photos as the grid shows them.
    sources_ = host_.selectedPaths();
    for (const QString& path : sources_)
        ui->ListBox1->addItem(QFileInfo(path).fileName());
    ui->Label5->setText(QString::number(ui->ListBox1->count()));
    Parsear_Ficheros();
}

void TForm13::Parsear_Ficheros()
{
    QStringList names;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        names << ui->ListBox1->item(i)->text();
    ui->ListBox2->clear();
    ui->ListBox2->addItems(export_images::outputNames(ui->Edit1->text(), names));
}

QStringList TForm13::outputNames() const
{
    QStringList names;
    for (int i = 0; i < ui->ListBox2->count(); ++i)
        names << ui->ListBox2->item(i)->text();
    return names;
}

void TForm13::Edit1Change() { Parsear_Ficheros(); }

void TForm13::Button2Click()
{
    const QString start = ui->Edit2->text().isEmpty() ? QDir::homePath() : ui->Edit2->text();
    const QString folder = plat::dialogs().existingDirectory(this, windowTitle(), start);
    if (folder.isEmpty())
        return;
    ui->Edit2->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void TForm13::CheckBox1Click()
{
    const bool on = ui->CheckBox1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit5), static_cast<QWidget*>(ui->Label9),
                       static_cast<QWidget*>(ui->Label6), static_cast<QWidget*>(ui->Label8),
                       static_cast<QWidget*>(ui->Label10), static_cast<QWidget*>(ui->TrackBar1)})
        w->setEnabled(on);
    if (!on)
        ui->Edit5->clear();
}

void TForm13::TrackBar1Change()
{
    ui->Label10->setText(QLatin1Char('(') + QString::number(ui->TrackBar1->value()) + QStringLiteral("%)"));
}

void TForm13::CheckBox2Click()
{
    const bool on = ui->CheckBox2->isChecked();
    ui->ComboBox1->setEnabled(on);
    ui->Edit3->setEnabled(on);
}

void TForm13::ComboBox1Change() { ui->Edit3->setText(ui->ComboBox1->currentText()); }

void TForm13::ListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->fillRect(option.rect, ui->ListBox1->palette().base());
    static const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    const int iconSize = 16;
    icon.paint(painter, QRect(option.rect.left(), option.rect.top() - 1 + (option.rect.height() - iconSize) / 2,
                              iconSize, iconSize));
    painter->setPen(ui->ListBox1->palette().text().color());
    const QRect textRect = option.rect.adjusted(iconSize + 8, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// ---- starting ----------------------------------------------------------------

void TForm13::Button1Click()
{
    if (isExporting())
        return;
    ExportForm form;
    form.pattern = ui->Edit1->text();
    form.destination = ui->Edit2->text();
    form.resize = ui->CheckBox1->isChecked();
    form.side = ui->Edit5->text();
    form.quality = ui->TrackBar1->value();
    form.dpi = ui->CheckBox2->isChecked();
    form.dpiText = ui->Edit3->text();
    ExportSettings settings;
    QString problem = checkForm(form, &settings);
    const QStringList names = outputNames();
    if (problem.isEmpty())
        problem = checkOutputs(sources_, form.destination, names);
    if (!problem.isEmpty()) {
        message(QStringLiteral("Error"), checkMessage(problem), TForm6::Error);
        return;
    }
    const QStringList targets = targetPaths(form.destination, names);
    // One question, whatever number of outputs would replace a file.
    if (!firstExistingTarget(targets).isEmpty()
        && !message(QStringLiteral("Orvinta"), Texto(13, "QuestionBox1"), TForm6::Pregunta))
        return;

    QList<ExportItem> items;
    for (qsizetype i = 0; i < sources_.size() && i < targets.size(); ++i)
        items.append({sources_[i], targets[i]});
    jobDestination_ = form.destination;
    startExport(items, settings);
}

void TForm13::startExport(const QList<ExportItem>& items, const ExportSettings& settings)
{
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(int(items.size()));
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->show();
    setEditing(false);
    ui->Button1->hide();
    ui->Button3->show();

    damaged_.clear();
    job_ = new ExportJob(items, settings, this);
    connect(job_, &ExportJob::itemDone, this, &TForm13::itemDone);
    connect(job_, &ExportJob::metadataNotCarried, this, [this] { plainMessage(QStringLiteral("ERROR INJECTING METADATA")); });
    connect(job_, &ExportJob::dpiFailed, this, [this](int, bool notRead) { dpiFailed(notRead); });
    connect(job_, &ExportJob::failed, this,
            [this](int index, Outcome outcome, SourceTrouble trouble) { exportFailed(index, outcome, trouble); });
    connect(job_, &ExportJob::damagedSource, this, [this](int index) {
        if (job_ && index >= 0 && index < job_->items().size())
            damaged_ << QFileInfo(job_->items().at(index).source).fileName();
    });
    connect(job_, &ExportJob::finished, this, &TForm13::finishing);
    connect(job_, &ExportJob::logLine, this, [this](const QString& line) { host_.log(QStringLiteral("Exportar: ") + line); });
    job_->start();
}

bool TForm13::isExporting() const { return job_ && job_->isRunning(); }

// ---- while it runs -------------------------------------------------------------

void TForm13::itemDone(int index, Route route, const QString& source)
{
    ui->StatusBar1->showMessage((route == Route::Resize ? QStringLiteral("R -> ") : QStringLiteral("C -> ")) + source);
    ui->ProgressBar1->setValue(index + 1);
}

void TForm13::exportFailed(int index, Outcome outcome, SourceTrouble trouble)
{
    QString text = outcome == Outcome::EncodeFailed ? Texto(13, "MsgBox8") : Texto(13, "MsgBox3");
    // A photo that could not be read is named, with why.
    if (job_ && index >= 0 && index < job_->items().size() && trouble != SourceTrouble::None) {
        const QString name = QFileInfo(job_->items().at(index).source).fileName();
        QString cause;
        switch (trouble) {
        case SourceTrouble::Missing: cause = Texto(13, "Causa_NoEsta"); break;
        case SourceTrouble::NotPlainFile: cause = Texto(13, "Causa_NoEsFichero"); break;
        case SourceTrouble::TooLarge: cause = Texto(13, "Causa_FicheroEnorme"); break;
        case SourceTrouble::None:
        case SourceTrouble::Unreadable: cause = Texto(13, "Causa_Ilegible"); break;
        }
        text += QStringLiteral("\n\n") + cause.arg(name);
    }
    text = withDamagedNamed(text);
    damaged_.clear(); // told once
    message(QStringLiteral("Error"), text, TForm6::Error);
}

QString TForm13::withDamagedNamed(const QString& text) const
{
    if (damaged_.isEmpty())
        return text;
    return Texto(13, "MsgBoxDanadas") + QStringLiteral("\n") + damaged_.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
           + text;
}

void TForm13::dpiFailed(bool notRead)
{
    plainMessage(QStringLiteral("ERROR"));
    if (notRead)
        message(QStringLiteral("Error"), Texto(13, "MsgBox3"), TForm6::Error);
}

void TForm13::finishing()
{
    const QString destination = jobDestination_;
    endJob();
    backToIdle();
    ui->StatusBar1->showMessage(QStringLiteral("* Ok"));
    const QString question = withDamagedNamed(Texto(13, "MsgBox4"));
    damaged_.clear();
    if (message(QStringLiteral("Orvinta"), question, TForm6::Pregunta))
        plat::launcher().openUrl(QUrl::fromLocalFile(destination));
}

void TForm13::Button3Click()
{
    if (!job_)
        return;
    job_->cancel();
    endJob();
    backToIdle();
    ui->StatusBar1->showMessage(QStringLiteral("* Cancel"));
    const QString told = withDamagedNamed(Texto(13, "MsgBox5"));
    damaged_.clear();
    message(QStringLiteral("Orvinta"), told, TForm6::Informacion);
}

void TForm13::endJob()
{
    if (job_) {
        job_->disconnect(this);
        job_->deleteLater();
        job_ = nullptr;
    }
}

void TForm13::backToIdle()
{
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->hide();
    setEditing(true);
    ui->Button1->show();
    ui->Button3->hide();
}

void TForm13::setEditing(bool editable)
{
    ui->Edit1->setEnabled(editable);
    ui->Edit2->setEnabled(editable);
    ui->Button2->setEnabled(editable);
    // The settings of a running export are fixed when it starts.
    ui->CheckBox1->setEnabled(editable);
    ui->CheckBox2->setEnabled(editable);
    const bool resize = editable && ui->CheckBox1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit5), static_cast<QWidget*>(ui->Label9),
                       static_cast<QWidget*>(ui->Label6), static_cast<QWidget*>(ui->Label8),
                       static_cast<QWidget*>(ui->Label10), static_cast<QWidget*>(ui->TrackBar1)})
        w->setEnabled(resize);
    const bool dpi = editable && ui->CheckBox2->isChecked();
    ui->ComboBox1->setEnabled(dpi);
    ui->Edit3->setEnabled(dpi);
}

// ---- messages ------------------------------------------------------------------

QWidget* TForm13::messageOwner() { return isVisible() ? static_cast<QWidget*>(this) : host_.mainWindow(); }

bool TForm13::message(const QString& title, const QString& text, int kind)
{
    return showProgramMessage(messageOwner(), title, text, kind);
}

void TForm13::plainMessage(const QString& text)
{
    plat::dialogs().messageBox(messageOwner(), QStringLiteral("Error"), text, plat::MessageIcon::None, QMessageBox::Ok);
}

