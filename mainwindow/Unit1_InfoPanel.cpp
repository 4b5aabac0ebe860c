// The information panel beside the grid: the histogram of the active tab and
// the capture data and IPTC texts of the selected photo. Every call reads the
// photo again; nothing is cached. With the panel hidden nothing is read.
#include "mainwindow/Unit1.h"

#include "platform/file_kinds.h"
#include "platform/histogram_box.h"
#include "platform/metadata/capture.h"
#include "platform/metadata/iptc.h"
#include "platform/metadata/placeholders.h"
#include "platform/regular_file.h"
#include "platform/thumbgrid/thumbnail_grid.h"
#include "services/CommandNames.h"
#include "services/ProcesosImagen.h"
#include "tools/common/CaptureText.h"
#include "ui_Unit1.h"

#include <QFileInfo>

#include <array>

namespace {

// What the panel finds at a photo's name. It may be opened for reading (a
// photo on a locked card or another user's read-only file is still shown)
// and it starts like a picture of its kind; camera formats vary too much to
// tell by their first bytes, so any readable one counts. Opened without
// blocking: a named pipe under a photo's name is unreadable, never waited on.
enum class PhotoState {
    Readable,
    Empty,      // another program has made it and is still writing it
    Unreadable, // damaged, no photo, a pipe or device, larger than any photo
    Gone,       // deleted or renamed meanwhile
};

PhotoState photoState(const QString& path)
{
    const plat::FileBytes first = plat::readRegularFileHead(path, 4);
    if (!first.ok())
        return first.failure == plat::FileReadFailure::Missing ? PhotoState::Gone : PhotoState::Unreadable;
    const QByteArray& head = first.bytes;
    if (head.isEmpty())
        return PhotoState::Empty;
    // Beyond any photo (a sparse file of many gigabytes): never read.
    if (first.identity.size > plat::kLongestWholeRead)
        return PhotoState::Unreadable;
    bool looksRight = true;
    switch (plat::fileKind(path)) {
    case plat::FileKind::Jpeg:
        looksRight = head.startsWith("\xFF\xD8\xFF");
        break;
    case plat::FileKind::Tiff:
        looksRight = head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
        break;
    case plat::FileKind::Psd:
        looksRight = head == "8BPS";
        break;
    case plat::FileKind::Raw:
    case plat::FileKind::Other:
        break;
    }
    return looksRight ? PhotoState::Readable : PhotoState::Unreadable;
}

// The eight capture values (f, exposure, ISO, focal length, dimensions, date,
// file size, model) as for a photo without them.
void showNoCaptureData(const Ui::TForm1& ui)
{
    for (QLabel* label : {ui.Label23, ui.Label25, ui.Label27, ui.Label29, ui.Label18, ui.Label17, ui.Label19, ui.Label20})
        label->setText(capture_text::notAvailable());
}

} // namespace

std::array<plat::HistogramBox*, 5> TForm1::histogramBoxes() const
{
    return {ui->HistogramBox1, ui->HistogramBox2, ui->HistogramBox3, ui->HistogramBox4, ui->HistogramBox5};
}

void TForm1::setUpInfoPanel()
{
    // Tab i shows box i + 1: grey, red, green, blue, and the three colours together.
    const int channels[] = {plat::HistogramBox::Grey, plat::HistogramBox::Red, plat::HistogramBox::Green,
                            plat::HistogramBox::Blue,
                            plat::HistogramBox::Red | plat::HistogramBox::Green | plat::HistogramBox::Blue};
    // The first line of the capture data also tells of a photo that cannot be read.
    ui->Label20->setWordWrap(true);
    const auto boxes = histogramBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setChannels(channels[i]);
        boxes[i]->setStyle(plat::HistogramBox::Style::FilledLines);
        connect(boxes[i], &plat::HistogramBox::clicked, this, &TForm1::HistogramBox1Click);
    }
}

void TForm1::HistogramBox1Click() { Comandos.run(cmd::kHistogramsEntry); }

void TForm1::clearInfoPanel()
{
    // Nothing is read here, so it holds with the panel hidden too: shown
    // again, the panel never brings back a photo the grid no longer selects.
    for (plat::HistogramBox* box : histogramBoxes())
        box->clear();
    showNoCaptureData(*ui);
    ui->Memo2->clear();
    ui->Edit1->clear();
    ui->Edit2->clear();
}

void TForm1::MuestraHistograma()
{
    const int index = gridSelectedIndex();
    if (index < 0) {
        clearInfoPanel();
        return;
    }
    if (!ui->Ventanadeinformacin1->isChecked())
        return;
    for (plat::HistogramBox* box : histogramBoxes())
        box->clear();
    // An unreadable photo leaves the boxes empty rather than showing another photo's levels.
    if (photoState(gridFileName(index)) != PhotoState::Readable)
        return;
    const QImage thumb = ui->ImageEnFolderMView1->ensureImageLoaded(index);
    const int tab = ui->PageControl2->currentIndex();
    const auto boxes = histogramBoxes();
    if (tab >= 0 && tab < int(boxes.size()))
        boxes[size_t(tab)]->compute(thumb);
}

void TForm1::MuestraInfoImagen()
{
    const int index = gridSelectedIndex();
    if (index < 0) {
        clearInfoPanel();
        return;
    }
    if (!ui->Ventanadeinformacin1->isChecked())
        return;
    const QString path = gridFileName(index);

    ui->Memo2->clear();
    ui->Edit1->clear();
    ui->Edit2->clear();

    switch (photoState(path)) {
    case PhotoState::Readable:
        break;
    case PhotoState::Gone:
    case PhotoState::Empty:
        // Never the previous photo's data under this photo's name. A photo
        // that is gone needs no word: the grid follows the folder at once. An
        // empty one is still being written by the program that made it: its
        // next change (folder watching) reads it again.
        showNoCaptureData(*ui);
        return;
    case PhotoState::Unreadable:
        // Said in the panel, where the data would be; a message box at most
        // once per folder opening, so that arrowing through a folder of
        // damaged files is not a box per photo.
        showNoCaptureData(*ui);
        ui->Label20->setText(Texto(4, QStringLiteral("MsgBox1")));
        if (!infoPanelToldUnreadable_) {
            infoPanelToldUnreadable_ = true;
            Mensaje(QStringLiteral("Error"), Texto(4, QStringLiteral("MsgBox1")), 3);
        }
        return;
    }

    const std::optional<meta::ExifPlaceholders> exif = meta::readExifPlaceholders(path);
    if (!exif) {
        showNoCaptureData(*ui);
    } else {
        const struct {
            QLabel* label;
            const char* placeholder;
        } fields[] = {
            {ui->Label23, "%EXIF-F-Stop%"},           {ui->Label25, "%EXIF-Exposure-Time%"},
            {ui->Label27, "%EXIF-ISO-Speed-Rating%"}, {ui->Label29, "%EXIF-Focal-Length%"},
            {ui->Label17, "%EXIF-Original-Date-and-Time%"}, {ui->Label20, "%EXIF-Camera-Model%"},
        };
        // A value the photo does not record reads as in the review window.
        for (const auto& f : fields)
            f.label->setText(capture_text::shown(exif, QLatin1String(f.placeholder)));
        // Bits per sample as the picture stores them; pictures we cannot tell
        // (camera RAW) are shown as they decode, 8 bits per sample.
        const std::optional<meta::CaptureData> capture = meta::readCapture(path);
        const int bits = capture && capture->bitsPerSample ? *capture->bitsPerSample : 8;
        const QString width = exif->value(QStringLiteral("%EXIF-Image-Width%"));
        const QString height = exif->value(QStringLiteral("%EXIF-Image-Height%"));
        ui->Label18->setText(width.isEmpty() || height.isEmpty()
                                 ? capture_text::notAvailable()
                                 : width + QStringLiteral(" x ") + height + QLatin1Char(' ')
                                       + QString::asprintf("%i", bits) + QStringLiteral(" bpp"));
        ui->Label19->setText(ProcesosImagen::Transforma_bytes(QFileInfo(path).size()));
    }

    const meta::IptcValues iptc = meta::readIptc(path).value_or(meta::IptcValues{});
    const auto first = [&iptc](int dataset) {
        const QStringList values = iptc.value(dataset);
        return values.isEmpty() ? QString() : values.front();
    };
    ui->Memo2->appendPlainText(first(meta::iptc::Caption));
    ui->Edit2->setText(first(meta::iptc::ByLine));
    ui->Edit1->setText(first(meta::iptc::ObjectName));
}
