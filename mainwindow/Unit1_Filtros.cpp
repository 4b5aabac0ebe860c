// Filling the grid from the working catalogue, the colour and star filters,
// the removal of rows whose file has gone and the colour counts of ColorBox1.
#include "mainwindow/Unit1.h"

#include "mainwindow/PhotoBadges.h"
#include "platform/color_swatch.h"
#include "platform/dialogs.h"
#include "services/LabelCodes.h"
#include "ui_Unit1.h"

#include <QFileInfo>

namespace {

const QColor kColorTodas(0xFF, 0xFF, 0xFF);

// Colour codes of ColorBox1's items 0..7; item 8 is every photo.
const char* const kCodigosColorBox[] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4",
                                        "COLOR5", "COLOR6", "COLOR7", "NEGRO"};

// Star filter item used when none is chosen: photos with stars, most first.
constexpr int kMasAMenos = 6;

} // namespace

bool TForm1::Init_Conversion(bool porColor, bool porPuntos, const QString& color)
{
    gridClear();
    if (Insignias)
        Insignias->clear();
    FileListBox1.setDirectory(Directory());

    setGridOverLimit(FileListBox1.count() > kMaxFotosRejilla);
    if (rejillaSobreLimite_) {
        updateStatusCounts();
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBox24")), 4);
        return true;
    }

    // By stars, by the colours ticked in the colour filter window, by one
    // colour, or everything.
    const PhotoFilter filter = porPuntos ? PhotoFilter::withStars(ui->ComboBoxEx1->currentIndex())
        : porColor                       ? PhotoFilter::withLabels(ListaFiltroColores.isEmpty() ? QStringList{color}
                                                                                                 : ListaFiltroColores)
                                         : PhotoFilter::everything();
    QStringList paths;
    gridLockUpdate();
    const DbResult read = catalogue().photos(filter, &paths);
    if (read.error == DbError::Missing || read.error == DbError::Unreadable) {
        Log(QStringLiteral("Catálogo: ") + read.message);
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox18")), 3);
        gridUnlockUpdate();
        return false;
    }
    Log(read.statement);
    Log(color);
    if (!read) {
        plat::ShowMessage(QStringLiteral("Sentencia: ") + read.statement);
        plat::ShowMessage(read.message);
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox18")), 3);
        gridUnlockUpdate();
        return false;
    }

    QStringList existing;
    existing.reserve(paths.size());
    for (const QString& path : std::as_const(paths)) {
        // The grid shows the folder on screen and nothing else, whatever row
        // reached the catalogue.
        if (QFileInfo(path).path() != Directory()) {
            Log(QStringLiteral("Fuera de la carpeta, no se muestra: ") + path);
            continue;
        }
        if (QFileInfo::exists(path))
            existing.append(path);
        else
            ui->ListBox_BDD_Purga->addItem(path);
    }
    if (!Purga_BDD_QXFileList())
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox21")), 3);

    // The marks are read once here; painting looks them up in memory. Without
    // them every thumbnail would look unmarked: a failure is no empty result.
    if (const DbResult marks = catalogue().reloadMarks(); !marks) {
        Log(QStringLiteral("No se han podido leer las marcas del catálogo: ") + marks.message);
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox18")), 3);
        gridUnlockUpdate();
        return false;
    }

    gridAppendAll(existing);
    if (!existing.isEmpty())
        gridSetSelectedIndex(0);
    gridUnlockUpdate();
    // The two filters never combine: the box not in use shows no choice, so
    // that neither claims a filter the grid does not apply.
    {
        QComboBox* other = porPuntos ? ui->ColorBox1 : ui->ComboBoxEx1;
        const QSignalBlocker quiet(other);
        other->setCurrentIndex(-1);
    }
    Actualiza_ColorBox();
    gridAllDisplayed();
    return true;
}

bool TForm1::Purga_BDD_QXFileList()
{
    // One statement for all: thousands of files gone (a folder emptied
    // meanwhile) must not cost a statement each. On failure every entry stays.
    QListWidget* purga = ui->ListBox_BDD_Purga;
    QStringList paths;
    paths.reserve(purga->count());
    for (int i = 0; i < purga->count(); ++i)
        paths.append(purga->item(i)->text());
    if (!reportFailure(catalogue().removePhotos(paths), 0, QStringLiteral("MsgBox20")))
        return false;
    purga->clear();
    return true;
}

void TForm1::onMarksChanged(const MarksChange& change)
{
    if (change.countsMayChange())
        Actualiza_ColorBox();
    gridRepaintAll();
}

void TForm1::Actualiza_ColorBox()
{
    Cuenta_Color.fill(0);
    Cuenta_Negro = 0;
    Cuenta_Total = 0;
    if (gridImageCount() == 0)
        return;

    // A missing catalogue is an error here, never created by the read.
    LabelCounts counts;
    const DbResult counted = catalogue().countLabels(&counts);
    // No half counts: on failure the box shows zeros with the message.
    Cuenta_Color = counts.color;
    Cuenta_Negro = counts.negro;
    Cuenta_Total = counts.total;
    if (!counted)
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox1")) + QStringLiteral(": ") + counted.message, 3);

    // Rebuilding the items is no choice of the user: the filter must not react.
    QComboBox* box = ui->ColorBox1;
    const QSignalBlocker quiet(box);
    const int tmp_color = box->currentIndex();
    box->clear();
    for (int n = 0; n < 7; ++n)
        plat::addColorItem(box, QString::asprintf("%i", Cuenta_Color[size_t(n)]), settings().labelColor(n + 1));
    plat::addColorItem(box, QString::asprintf("%i", Cuenta_Negro), labels::noLabelColour());
    plat::addColorItem(box, QString::asprintf("%i", Cuenta_Total), kColorTodas);
    box->setCurrentIndex(tmp_color);
}

void TForm1::Pinta_Colores_Etiquetas()
{
    const SettingsStore& store = settings();
    plat::paintSwatch(ui->Image1, store.labelColor(1));
    plat::paintSwatch(ui->Image2, store.labelColor(3));
    plat::paintSwatch(ui->Image3, store.labelColor(2));
    plat::paintSwatch(ui->Image5, store.labelColor(4));
    plat::paintSwatch(ui->Image4, labels::noLabelColour());
    plat::paintSwatch(ui->Image16, store.labelColor(5));
    plat::paintSwatch(ui->Image17, store.labelColor(6));
    plat::paintSwatch(ui->Image18, store.labelColor(7));

    // Counts and the no-label colour come with the next recount; rebuilding the
    // items is no choice of the user, so the filter must not react to it.
    QComboBox* box = ui->ColorBox1;
    const QSignalBlocker quiet(box);
    box->clear();
    for (int n = 1; n <= labels::kCount; ++n)
        plat::addColorItem(box, QString(), store.labelColor(n));
    plat::addColorItem(box, QString(), QColor(0, 0, 0));
    plat::addColorItem(box, QString(), kColorTodas);
}

void TForm1::setColourBoxEnabled(bool enabled) { ui->ColorBox1->setEnabled(enabled); }

QStringList TForm1::colourBoxTexts() const
{
    QStringList texts;
    for (int i = 0; i < ui->ColorBox1->count(); ++i)
        texts << ui->ColorBox1->itemText(i);
    return texts;
}

QPoint TForm1::colourFilterPosition() const
{
    // Beside the colour filter button, just right of the folder panel.
    const int left = ui->Button1->mapToGlobal(QPoint(0, 0)).x() + ui->Panel1->width() - 2;
    return {left, 110};
}

void TForm1::ColorBox1Change()
{
    QComboBox* box = ui->ColorBox1;
    if (box->currentIndex() < 0) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(8);
    }
    const int item = box->currentIndex();
    const bool ok = item >= 0 && item < 8
        ? Init_Conversion(true, false, QLatin1String(kCodigosColorBox[item]))
        : Init_Conversion(false, false, QStringLiteral("NEGRO"));
    if (!ok) {
        static const char* const titles[] = {"Error 0", "Error 1", "Error 2", "Error 4", "Error 4",
                                             "Error 4", "Error 4", "Error 4", "Error 5"};
        Mensaje(QLatin1String(titles[qBound(0, item, 8)]), Texto(0, QStringLiteral("MsgBox19")), 3);
    }
    ImageEnFolderMView1ImageSelect(0);
}

void TForm1::ComboBoxEx1Change()
{
    QComboBox* box = ui->ComboBoxEx1;
    if (box->currentIndex() < 0) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(kMasAMenos);
    }
    if (!Init_Conversion(false, true, QStringLiteral("N/A")))
        Mensaje(QStringLiteral("Error 0"), Texto(0, QStringLiteral("MsgBox19")), 3);
    ImageEnFolderMView1ImageSelect(0);
}
