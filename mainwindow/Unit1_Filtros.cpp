// Filling the grid from the working catalogue, the colour and star filters,
// the removal of rows whose file has gone and the colour counts of ColorBox1.
#include "mainwindow/Unit1.h"

#include "mainwindow/Form14_Opciones.h"
#include "mainwindow/PhotoBadges.h"
#include "platform/color_swatch.h"
#include "platform/dialogs.h"
#include "services/ProcesosImagen.h"
#include "services/SQLiteRows.h"
#include "services/SqlQuote.h"
#include "ui_Unit1.h"

#include <QFileInfo>

namespace {

const QColor kColorTodas(0xFF, 0xFF, 0xFF);

// Colour codes of ColorBox1's items 0..7; item 8 is every photo.
const char* const kCodigosColorBox[] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4",
                                        "COLOR5", "COLOR6", "COLOR7", "NEGRO"};

// Star filter items 6 and 7: photos with stars, most or fewest first.
constexpr int kMasAMenos = 6;
constexpr int kMenosAMas = 7;

// The statement that picks the grid's photos: by stars (the star filter's
// item), by the colours ticked in the colour filter window, by one colour,
// or all of them; always in grid order except the two "by stars" orders.
QString sentenciaRelleno(bool porColor, bool porPuntos, int itemEstrellas, const QStringList& coloresVentana,
                                const QString& color)
{
    const QString head = QStringLiteral("SELECT Path_Imagen FROM IndiceFicheros");
    if (porPuntos) {
        // Equal counts keep grid order among themselves.
        if (itemEstrellas == kMasAMenos)
            return head + QStringLiteral(" WHERE Puntos <> 0 ORDER BY Puntos DESC, Orden ASC");
        if (itemEstrellas == kMenosAMas)
            return head + QStringLiteral(" WHERE Puntos <> 0 ORDER BY Puntos ASC, Orden ASC");
        return head + QStringLiteral(" WHERE Puntos=") + SqlText(QString::number(itemEstrellas))
            + QStringLiteral(" ORDER BY Orden ASC");
    }
    if (porColor && !coloresVentana.isEmpty()) {
        QStringList terms;
        for (const QString& code : coloresVentana)
            terms.append(QStringLiteral("Color=") + SqlText(code));
        return head + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY Orden ASC");
    }
    if (porColor)
        return head + QStringLiteral(" WHERE Color=") + SqlText(color) + QStringLiteral(" ORDER BY Orden ASC");
    return head + QStringLiteral(" ORDER BY Orden ASC");
}

} // namespace

bool TForm1::Init_Conversion(bool porColor, bool porPuntos, const QString& color)
{
    const QString catalog = catalogPath();
    gridClear();
    if (Insignias)
        Insignias->clear();
    FileListBox1.setDirectory(Directory());

    if (FileListBox1.count() > kMaxFotosRejilla) {
        Mensaje(QStringLiteral("Orvinta"), Texto(0, QStringLiteral("MsgBox24")), 4);
        return true;
    }

    QStringList paths;
    {
        sqlite_rows::Database db(catalog, sqlite_rows::Database::Access::ReadOnly);
        if (!db.isOpen()) {
            Log(QStringLiteral("Catálogo: ") + db.error());
            Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox18")), 3);
            return false;
        }

        const QString sentencia =
            sentenciaRelleno(porColor, porPuntos, ui->ComboBoxEx1->currentIndex(), ListaFiltroColores, color);
        Log(sentencia);
        Log(color);

        gridLockUpdate();
        if (!db.forEachRow(sentencia, [&paths](const sqlite_rows::Row& row) { paths.append(row.text(0)); })) {
            plat::ShowMessage(QStringLiteral("Sentencia: ") + sentencia);
            plat::ShowMessage(db.error());
            Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox18")), 3);
            gridUnlockUpdate();
            return false;
        }
    }

    QStringList existing;
    existing.reserve(paths.size());
    for (const QString& path : std::as_const(paths)) {
        if (QFileInfo::exists(path))
            existing.append(path);
        else
            ui->ListBox_BDD_Purga->addItem(path);
    }
    if (!Purga_BDD_QXFileList())
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox21")), 3);

    // The marks are read once here; painting looks them up in memory. Without
    // them every thumbnail would look unmarked: a failure is no empty result.
    if (!Marcas.reloadAll(catalog)) {
        Log(QStringLiteral("No se han podido leer las marcas del catálogo"));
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
    QListWidget* purga = ui->ListBox_BDD_Purga;
    while (purga->count() > 0) {
        const QString path = purga->item(0)->text();
        if (!catalogExec(QStringLiteral("DELETE FROM IndiceFicheros WHERE Path_Imagen=") + SqlText(path) + QLatin1Char(';'))) {
            Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox20")), 3);
            return false;
        }
        Marcas.remove(path);
        delete purga->takeItem(0);
    }
    return true;
}

void TForm1::Actualiza_ColorBox()
{
    Cuenta_Color.fill(0);
    Cuenta_Negro = 0;
    Cuenta_Total = 0;
    if (gridImageCount() == 0)
        return;

    // A missing catalogue is an error here, never created by the read.
    sqlite_rows::Database db(catalogPath(), sqlite_rows::Database::Access::ReadOnly);
    const auto countColour = [this](const sqlite_rows::Row& row) {
        const QString code = row.text(0);
        if (code == QLatin1String("NEGRO"))
            ++Cuenta_Negro;
        for (int n = 0; n < 7; ++n)
            if (code == QLatin1String(kCodigosColorBox[n]))
                ++Cuenta_Color[n];
    };
    const bool counted = db.isOpen() && db.forEachRow(QStringLiteral("SELECT Color FROM IndiceFicheros"), countColour);
    if (counted) {
        Cuenta_Total = Cuenta_Negro;
        for (int count : Cuenta_Color)
            Cuenta_Total += count;
    } else {
        // No half counts: the box shows zeros with the message.
        Cuenta_Color.fill(0);
        Cuenta_Negro = 0;
        Mensaje(QStringLiteral("Error"), Texto(0, QStringLiteral("MsgBox1")) + QStringLiteral(": ") + db.error(), 3);
    }

    // Rebuilding the items is no choice of the user: the filter must not react.
    QComboBox* box = ui->ColorBox1;
    const QSignalBlocker quiet(box);
    const int tmp_color = box->currentIndex();
    box->clear();
    for (int n = 0; n < 7; ++n)
        plat::addColorItem(box, QString::asprintf("%i", Cuenta_Color[n]),
                           Form2 ? Form2->Color_Etiqueta(n + 1) : QColor(Qt::black));
    plat::addColorItem(box, QString::asprintf("%i", Cuenta_Negro), kColorNegro);
    plat::addColorItem(box, QString::asprintf("%i", Cuenta_Total), kColorTodas);
    box->setCurrentIndex(tmp_color);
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
