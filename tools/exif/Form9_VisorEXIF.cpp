#include "tools/exif/Form9_VisorEXIF.h"

#include "platform/dialogs.h"
#include "platform/window_owner.h"
#include "platform/window_placement.h"
#include "services/CommandNames.h"
#include "services/CommandRegistry.h"
#include "services/ToolHost.h"
#include "tools/common/Mensajes.h"
#include "tools/exif/ExifRows.h"
#include "ui_Form9_VisorEXIF.h"

#include <QApplication>
#include <QTreeWidgetItem>

TForm9* Form9 = nullptr;

TForm9::TForm9(ToolHost& host, QWidget* parent)
    : QDialog(parent ? parent : host.mainWindow())
    , ui(std::make_unique<Ui::TForm9>())
    , host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->ListBox1->hide();
    ui->ListView1->setColumnWidth(0, 250);
    ui->ListView1->setColumnWidth(1, 320);

    host_.commands().add(cmd::kExifButton, [this] { Button12Click(); });
    host_.commands().addWithFile(cmd::kExifShowFile, [this](const QString& path) {
        if (!path.isEmpty())
            MuestraFichero(path);
    });
}

TForm9::~TForm9()
{
    if (Form9 == this)
        Form9 = nullptr;
}

void TForm9::Button12Click()
{
    if (host_.photoCount() <= 0)
        return;
    const int index = host_.currentOrFirstSelected();
    if (index < 0)
        return;
    MuestraFichero(host_.photoPath(index));
}

void TForm9::MuestraFichero(const QString& path)
{
    FormShow(path);
    // Over the window it was asked from (the review window, itself modal over
    // the main window): tied to the main window instead, the window manager
    // would lift the main window above the review window with it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner || owner == this)
        owner = QApplication::activeWindow();
    if (!owner || owner == this)
        owner = host_.mainWindow();
    plat::setOwnerWindow(this, owner);
    plat::centreWindow(this, host_.mainWindow());
    plat::dialogs().execModal(this);
}

void TForm9::FormShow(const QString& path)
{
    // Everything of the last photo goes first: a file that cannot be read
    // shows empty values, never the values of the photo listed before.
    path_ = path;
    // The column titles in the language of the moment.
    ui->ListView1->setHeaderLabels({herr::Texto(9, QStringLiteral("ListView1_Key")), herr::Texto(9, QStringLiteral("ListView1_Valor"))});
    ui->ListView1->clear();
    ui->ListBox1->clear();
    const QList<exif_viewer::ExifRow> rows = exif_viewer::exifRows(path);
    QList<QTreeWidgetItem*> items;
    for (const exif_viewer::ExifRow& row : rows) {
        ui->ListBox1->addItem(row.key);
        auto* item = new QTreeWidgetItem(QStringList{row.key, row.value});
        item->setToolTip(1, row.value);
        items.append(item);
    }
    ui->ListView1->addTopLevelItems(items);
}
