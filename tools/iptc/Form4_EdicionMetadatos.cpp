#include "tools/iptc/Form4_EdicionMetadatos.h"

#include "platform/dialogs.h"
#include "platform/metadata/orientation.h"
#include "platform/metadata/thumbnail.h"
#include "platform/thread_pools.h"
#include "platform/thumbgrid/image_fit.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/SQLiteTraductor.h"
#include "services/StorageTrouble.h"
#include "services/ToolHost.h"
#include "services/msgbox/Form6_MsgBox.h"
#include "services/msgbox/ProgramMessage.h"
#include "tools/iptc/LengthLimit.h"
#include "ui_Form4_EdicionMetadatos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QThreadPool>

#include <algorithm>
#include <utility>

TForm4* Form4 = nullptr;

using namespace iptc_editor;

namespace {

// Heights of the two modes; a shorter screen gets a shorter window, whose fields scroll.
constexpr int kHeightOneFile = 435;
constexpr int kHeightGrid = 640;
const QSize kThumbBox(160, 140);

QString Texto(int form, const char* key) { return SQLiteTraductor::SQLiteTraductor_GetText(form, QLatin1String(key)); }

QString errorTitle() { return QStringLiteral("Error"); }
QString programTitle() { return QStringLiteral("Orvinta"); }

// Why a photo was not written, as the user is told: a message about the one
// photo of the window names none (Naming::Unnamed), a line of the list of
// photos apply-to-all left names its photo (Naming::Named).
enum class Naming { Unnamed, Named };

QString notWrittenText(const QString& path, meta::WriteStatus status, Naming naming)
{
    const bool named = naming == Naming::Named;
    const QString name = QFileInfo(path).fileName();
    switch (status) {
    case meta::WriteStatus::RefusedReadOnly:
        if (named)
            return Texto(4, "MsgBoxSoloLectura").arg(name);
        break; // the one photo's general message says it
    case meta::WriteStatus::Missing:
    case meta::WriteStatus::Damaged:
        return named ? Texto(4, "MsgBoxIlegible").arg(name) : Texto(4, "MsgBox1");
    case meta::WriteStatus::UnsupportedFormat: // an empty file, or no JPEG
        return Texto(4, "MsgBoxNoJpeg").arg(name);
    case meta::WriteStatus::RefusedLink:
        return storage_trouble::linkElsewhere(path);
    case meta::WriteStatus::BadValue: // the texts were checked: what does not fit is the photo's
        return Texto(4, "MsgBoxTooBig").arg(name);
    case meta::WriteStatus::ChangedMeanwhile:
        return Texto(4, "MsgBoxCambiada").arg(name);
    default:
        break;
    }
    return named ? Texto(4, "MsgBoxNoEscrita").arg(name) : Texto(4, "MsgBox2");
}

bool isJpegByName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// What the strip shows while a thumbnail is on its way.
QIcon placeholderIcon()
{
    QPixmap blank(kThumbBox);
    blank.fill(QColor(0x33, 0x33, 0x3D));
    return QIcon(blank);
}

QIcon iconOf(const QImage& image)
{
    // Centred on the cell's own colour so that every cell has the same size.
    QPixmap cell(kThumbBox);
    cell.fill(QColor(0x33, 0x33, 0x3D));
    const QImage fitted = plat::thumbs::scaleToFit(image, kThumbBox);
    QPainter painter(&cell);
    painter.drawImage((kThumbBox.width() - fitted.width()) / 2, (kThumbBox.height() - fitted.height()) / 2, fitted);
    return QIcon(cell);
}

} // namespace

TForm4::TForm4(ToolHost& host, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm4>())
    , host_(host)
{
    ui->setupUi(this);
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TForm4::Timer1Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    // Picked with the mouse or the keyboard (the program's own picks are silent).
    connect(ui->ImageEnMView1, &QListWidget::currentItemChanged, this, [this] { ImageEnMView1ImageSelect(); });

    ui->ImageEnMView1->setStyleSheet(QStringLiteral(
        "QListWidget { background-color: #191919; color: #ffffff; }"
        "QListWidget::item { color: #ffffff; border: 1px solid #000000; }"
        "QListWidget::item:selected { background-color: #4d4d4d; color: #000000; }"));

    // Each field's limit, counter handlers and focus watch.
    using Handler = void (TForm4::*)();
    const std::array<Handler, FieldCount> changes = {
        &TForm4::Memo1Change, &TForm4::Edit1Change, &TForm4::Edit5Change,  &TForm4::Edit6Change,  &TForm4::Memo4Change,
        &TForm4::Memo3Change, &TForm4::Edit8Change, &TForm4::Edit10Change, &TForm4::Edit11Change,
    };
    for (int f = 0; f < FieldCount; ++f) {
        QWidget* widget = fieldWidget(f);
        widget->installEventFilter(this);
        const Handler change = changes[std::size_t(f)];
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            limits_[std::size_t(f)] = new LengthLimit(edit, kFields[std::size_t(f)].maxLength);
            connect(edit, &QLineEdit::textChanged, this, [this, change] { (this->*change)(); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            limits_[std::size_t(f)] = new LengthLimit(memo, kFields[std::size_t(f)].maxLength);
            connect(memo, &QPlainTextEdit::textChanged, this, [this, change] { (this->*change)(); });
        }
    }

    host_.commands().add(cmd::kIptcButton, [this] { EditaSeleccion(); });
    host_.commands().add(cmd::kIptcEntry, [this] { EditaSeleccion(); });
    host_.commands().addWithFile(cmd::kIptcEditFile, [this](const QString& path) { EditaFichero(path); });
}

TForm4::~TForm4()
{
    Timer1.stop();
    ++generation_;
    delete batch_; // waits for the writes under way
}

// ---- showing ----------------------------------------------------------------

void TForm4::EditaSeleccion()
{
    if (host_.photoCount() < 1 || isVisible())
        return;
    plat::dialogs().execModal(this);
}

void TForm4::EditaFichero(const QString& path)
{
    if (path.isEmpty() || isVisible())
        return;
    ui->Label2->setText(path);
    plat::dialogs().execModal(this);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm4::FormShow()
{
    ++generation_;
    ui->ProgressBar1->setMinimum(0);
    for (int f = 0; f < FieldCount; ++f)
        limits_[std::size_t(f)]->setMaxLength(kFields[std::size_t(f)].maxLength);
    shownPath_.clear();
    {
        const QSignalBlocker quiet(ui->ImageEnMView1);
        ui->ImageEnMView1->clear();
    }
    pendingThumbnails_ = 0;
    clearFields();

    if (ui->Label2->text() != QLatin1String("0")) {
        ui->Button2->hide();
        ui->ImageEnMView1->hide();
        plat::fixWindowSize(this, QSize(width(), kHeightOneFile));
        appendToStrip(ui->Label2->text(), /*withThumbnail*/ false);
        Muestra_Metadatos();
    } else {
        ui->Button2->show();
        ui->ImageEnMView1->show();
        plat::fixWindowSize(this, QSize(width(), kHeightGrid));
        selection_ = host_.selectedPaths();
        i_timer2 = 0;
        Timer1.start();
    }
    updateButtons();
}

void TForm4::Timer1Timer()
{
    if (i_timer2 >= selection_.size()) {
        Timer1.stop();
        i_timer2 = 0;
        Muestra_Metadatos();
        if (ui->ImageEnMView1->count() == 1)
            ui->Button2->hide();
        updateButtons();
        return;
    }
    const QString path = selection_[i_timer2];
    if (isJpegByName(path))
        appendToStrip(path, true);
    ++i_timer2;
}

void TForm4::appendToStrip(const QString& path, bool withThumbnail)
{
    auto* item = new QListWidgetItem(placeholderIcon(), QFileInfo(path).fileName());
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
    ui->ImageEnMView1->addItem(item);
    {
        // The newest photo becomes the strip's selected one; its texts load when the fill ends.
        const QSignalBlocker quiet(ui->ImageEnMView1);
        ui->ImageEnMView1->setCurrentItem(item);
    }
    if (withThumbnail)
        requestThumbnail(path);
}

void TForm4::requestThumbnail(const QString& path)
{
    ++pendingThumbnails_;
    const quint64 generation = generation_;
    const QPointer<TForm4> self(this);
    plat::probePool().start([self, generation, path] {
        // The camera's own small preview: no decode of the photo itself.
        QImage image;
        if (std::optional<QImage> thumb = meta::readExifThumbnail(path)) {
            image = plat::thumbs::applyOrientation(*thumb, meta::readOrientation(path).value_or(1));
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, path, image] {
                if (self)
                    self->thumbnailArrived(generation, path, image);
            },
            Qt::QueuedConnection);
    });
}

void TForm4::thumbnailArrived(quint64 generation, const QString& path, const QImage& image)
{
    if (generation != generation_)
        return; // the window was closed (or shown again) since
    --pendingThumbnails_;
    // Without an embedded preview the grid's own thumbnail serves.
    const QImage shown = image.isNull() ? host_.thumbnail(path) : image;
    if (shown.isNull())
        return;
    for (int row = 0; row < ui->ImageEnMView1->count(); ++row) {
        QListWidgetItem* item = ui->ImageEnMView1->item(row);
        if (item->data(Qt::UserRole).toString() == path)
            item->setIcon(iconOf(shown));
    }
}

void TForm4::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm4::FormClose()
{
    // Nothing of this showing goes on filling the strip.
    Timer1.stop();
    i_timer2 = 0;
    ++generation_;
    pendingThumbnails_ = 0;
    shown_ = false;
    {
        const QSignalBlocker quiet(ui->ImageEnMView1);
        ui->ImageEnMView1->clear();
    }
    ui->Label2->setText(QStringLiteral("0"));
    // Apply-to-all ends with the photos under way, then says so.
    if (applyingToAll_ && batch_)
        batch_->stop();
}

// ---- fields -----------------------------------------------------------------

QWidget* TForm4::fieldWidget(int field) const
{
    QWidget* const widgets[FieldCount] = {ui->Memo1, ui->Edit1,  ui->Edit5,  ui->Edit6, ui->Memo4,
                                          ui->Memo3, ui->Edit8, ui->Edit10, ui->Edit11};
    return widgets[field];
}

void TForm4::clearFields()
{
    for (int f = 0; f < FieldCount; ++f)
        limits_[std::size_t(f)]->setText(QString());
    ui->Edit12->clear();
}

FieldTexts TForm4::fieldTexts() const
{
    FieldTexts texts;
    for (int f = 0; f < FieldCount; ++f)
        texts[std::size_t(f)] = limits_[std::size_t(f)]->text();
    return texts;
}

void TForm4::setFieldText(Field field, const QString& text) { limits_[std::size_t(field)]->setText(text); }

QStringList TForm4::stripFiles() const
{
    QStringList files;
    for (int row = 0; row < ui->ImageEnMView1->count(); ++row)
        files << ui->ImageEnMView1->item(row)->data(Qt::UserRole).toString();
    return files;
}

void TForm4::Muestra_Metadatos()
{
    const QListWidgetItem* item = ui->ImageEnMView1->currentItem();
    const QString file = item ? item->data(Qt::UserRole).toString() : QString();
    shownPath_.clear();
    loadedValues_ = {};
    clearFields();
    const std::optional<FieldValues> values = file.isEmpty() ? std::nullopt : readFieldValues(file);
    if (!values) {
        loadedTexts_ = fieldTexts();
        message(errorTitle(), Texto(4, "MsgBox1"), TForm6::Error);
        updateButtons();
        return;
    }
    const FieldTexts texts = textsOf(*values);
    for (int f = 0; f < FieldCount; ++f)
        limits_[std::size_t(f)]->setText(texts[std::size_t(f)]);
    shownPath_ = file;
    loadedValues_ = *values;
    // As the fields hold them (a memo may store line breaks its own way).
    loadedTexts_ = fieldTexts();
    updateButtons();
}

void TForm4::ImageEnMView1ImageSelect()
{
    if (isWriting() || isFilling())
        return;
    const QListWidgetItem* item = ui->ImageEnMView1->currentItem();
    if (!item || item->data(Qt::UserRole).toString() == shownPath_)
        return;
    Muestra_Metadatos();
}

// ---- writing ----------------------------------------------------------------

void TForm4::Inserta_Metadatos(const QString& file) { startWriting({file}, currentEdit()); }

FieldEdit TForm4::currentEdit() const
{
    return FieldEdit::fromFields(fieldTexts(), loadedTexts_, shownPath_, loadedValues_);
}

void TForm4::startWriting(const QStringList& files, const FieldEdit& edit)
{
    // The folder watching must not take our own rewrites for someone else's.
    writeGuard_ = std::make_unique<ScopeGuard>(host_.ignoreOwnWrites(files));
    writtenTexts_ = edit.texts;
    batch_ = new IptcBatch(files, edit, this);
    connect(batch_, &IptcBatch::photoWritten, this,
            [this](int index, const QString& path, const meta::WriteResult& result) {
                if (applyingToAll_ && !result.ok()) {
                    // Told once, at the end, with the others left.
                    const auto at = std::find_if(applyLeft_.begin(), applyLeft_.end(),
                                                 [index](const auto& left) { return left.first > index; });
                    applyLeft_.insert(at, {index, {path, result.status}});
                } else if (applyingToAll_) {
                    ++applyWritten_;
                }
                photoWritten(path, result);
            });
    connect(batch_, &IptcBatch::finished, this, &TForm4::writingFinished);
    updateButtons();
    batch_->start();
}

void TForm4::photoWritten(const QString& path, const meta::WriteResult& result)
{
    if (applyingToAll_ && batch_) {
        i_timer4 = batch_->reported();
        ui->ProgressBar2->setValue(i_timer4);
    }
    if (result.ok()) {
        // The shown photo now holds the fields' texts: a later change is
        // measured against them (a title typed, saved and then cleared is
        // cleared in the photo too).
        if (path == shownPath_) {
            if (const std::optional<FieldValues> values = readFieldValues(path)) {
                loadedValues_ = *values;
                loadedTexts_ = writtenTexts_;
            }
        }
        host_.photosChanged({path});
        return;
    }
    host_.log(QStringLiteral("IPTC: %1 (%2)").arg(result.message, meta::statusName(result.status)));
    if (!applyingToAll_)
        message(errorTitle(), notWrittenText(path, result.status, Naming::Unnamed), TForm6::Error);
}

void TForm4::writingFinished()
{
    if (batch_) {
        batch_->deleteLater();
        batch_ = nullptr;
    }
    writeGuard_.reset();
    const bool wasApplyingToAll = std::exchange(applyingToAll_, false);
    updateButtons();
    if (wasApplyingToAll)
        Timer2Timer();
}

void TForm4::Button1Click()
{
    if (isWriting() || shownPath_.isEmpty())
        return;
    if (!checkFields(currentEdit()).ok()) {
        message(errorTitle(), Texto(4, "MsgBox4"), TForm6::Error);
        return;
    }
    Inserta_Metadatos(shownPath_);
}

void TForm4::Button2Click()
{
    if (isWriting() || isFilling() || ui->ImageEnMView1->count() == 0)
        return;
    if (!message(programTitle(), Texto(4, "QuestionBox1"), TForm6::Pregunta))
        return;
    // Texts no photo can hold are refused before any photo is touched.
    const FieldEdit edit = currentEdit();
    if (!checkFields(edit).ok()) {
        message(errorTitle(), Texto(4, "MsgBox4"), TForm6::Error);
        return;
    }
    // The same texts for every photo of the strip, as they are now.
    const QStringList files = stripFiles();
    applyingToAll_ = true;
    applyCount_ = int(files.size());
    applyWritten_ = 0;
    applyLeft_.clear();
    ui->ProgressBar2->setMinimum(0);
    ui->ProgressBar2->setMaximum(int(files.size()));
    ui->ProgressBar2->setValue(0);
    ui->ProgressBar2->show();
    i_timer4 = 0;
    startWriting(files, edit);
}

void TForm4::Timer2Timer()
{
    ui->ProgressBar2->hide();
    ui->ProgressBar2->setValue(0);
    i_timer4 = 0;
    const QList<std::pair<int, std::pair<QString, meta::WriteStatus>>> left = std::exchange(applyLeft_, {});
    if (applyWritten_ == applyCount_) {
        message(programTitle(), Texto(4, "MsgBox3"), TForm6::Informacion);
        return;
    }
    // Fewer written than the strip holds: how many, then each photo left, named with why.
    QStringList lines;
    for (const auto& [index, photo] : left)
        lines << notWrittenText(photo.first, photo.second, Naming::Named);
    QString text = Texto(4, "MsgBoxParcial").arg(applyWritten_).arg(applyCount_);
    // Closing the window stopped the photos not yet started.
    if (applyWritten_ + int(left.size()) < applyCount_)
        text += QLatin1Char(' ') + Texto(4, "MsgBoxParcialCerrada");
    if (!lines.isEmpty())
        text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    message(left.isEmpty() ? programTitle() : errorTitle(), text, left.isEmpty() ? TForm6::Informacion : TForm6::Error);
}

void TForm4::updateButtons()
{
    const bool busy = isWriting();
    ui->Button1->setEnabled(!busy && !shownPath_.isEmpty());
    ui->Button2->setEnabled(!busy && !isFilling() && ui->ImageEnMView1->count() > 0);
    ui->ImageEnMView1->setEnabled(!busy);
}

bool TForm4::message(const QString& title, const QString& text, int kind)
{
    return showProgramMessage(isVisible() ? static_cast<QWidget*>(this) : host_.mainWindow(), title, text, kind);
}

// ---- counters ---------------------------------------------------------------

void TForm4::showCounter(int field, qsizetype length)
{
    const int maximum = kFields[std::size_t(field)].maxLength;
    ui->ProgressBar1->setMaximum(maximum);
    ui->ProgressBar1->setValue(int(std::min<qsizetype>(length, maximum)));
    ui->StatusBar1->showMessage(QString::number(length) + QStringLiteral(" / ") + QString::number(maximum));
}

void TForm4::FieldChange(int field)
{
    const qsizetype length = limits_[std::size_t(field)] ? limits_[std::size_t(field)]->text().size() : 0;
    // A longer text read from a photo leaves the counter alone until it fits.
    if (length <= kFields[std::size_t(field)].maxLength)
        showCounter(field, length);
}

void TForm4::FieldEnter(int field) { showCounter(field, limits_[std::size_t(field)]->text().size()); }

void TForm4::FieldExit()
{
    ui->ProgressBar1->setValue(0);
    ui->StatusBar1->clearMessage();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        using Handler = void (TForm4::*)();
        static constexpr Handler enters[FieldCount] = {
            &TForm4::Memo1Enter, &TForm4::Edit1Enter, &TForm4::Edit5Enter,  &TForm4::Edit6Enter,  &TForm4::Memo4Enter,
            &TForm4::Memo3Enter, &TForm4::Edit8Enter, &TForm4::Edit10Enter, &TForm4::Edit11Enter,
        };
        static constexpr Handler exits[FieldCount] = {
            &TForm4::Memo1Exit, &TForm4::Edit1Exit, &TForm4::Edit5Exit,  &TForm4::Edit6Exit,  &TForm4::Memo4Exit,
            &TForm4::Memo3Exit, &TForm4::Edit8Exit, &TForm4::Edit10Exit, &TForm4::Edit11Exit,
        };
        for (int f = 0; f < FieldCount; ++f)
            if (watched == fieldWidget(f))
                (this->*(event->type() == QEvent::FocusIn ? enters : exits)[f])();
    }
    return QDialog::eventFilter(watched, event);
}

