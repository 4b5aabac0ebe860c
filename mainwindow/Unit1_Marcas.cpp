// Colour labels and star ratings of the selected photos: the swatches, the
// star buttons, the grid's pop-up entries and the keypad all end in one
// batched statement over the selection.
#include "mainwindow/Unit1.h"

#include "platform/thumbgrid/thumbnail_grid.h"
#include "ui_Unit1.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <functional>

namespace {

// Turns a plain label into a button: click on release over it, and a
// double-click of its own (the release that ends a double-click is no click).
class LabelClicks : public QObject {
public:
    LabelClicks(QLabel* label, std::function<void()> click, std::function<void()> doubleClick = {})
        : QObject(label), click_(std::move(click)), doubleClick_(std::move(doubleClick))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            armed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return false;
        case QEvent::MouseButtonDblClick:
            armed_ = false;
            if (doubleClick_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                doubleClick_();
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool click = armed_ && mouse->button() == Qt::LeftButton
                               && label->rect().contains(mouse->position().toPoint());
            armed_ = false;
            if (click)
                click_();
            return false;
        }
        default:
            return false;
        }
    }

private:
    std::function<void()> click_;
    std::function<void()> doubleClick_;
    bool armed_ = false;
};

// Keypad keys 1..8 name the user's label positions 1..8.
int keypadPosition(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::KeypadModifier) || key < Qt::Key_1 || key > Qt::Key_8)
        return 0;
    return key - Qt::Key_0;
}

} // namespace

const QStringList& TForm1::Colores_Orden_Usuario()
{
    static const QStringList codes = {
        QStringLiteral("NEGRO"),  QStringLiteral("COLOR4"), QStringLiteral("COLOR3"), QStringLiteral("COLOR2"),
        QStringLiteral("COLOR1"), QStringLiteral("COLOR5"), QStringLiteral("COLOR6"), QStringLiteral("COLOR7"),
    };
    return codes;
}

void TForm1::Marca_Cambios_Sin_Guardar()
{
    reportFailure(catalogue().markUnsaved(), 5, QStringLiteral("MsgBox1"));
    setWindowTitle(Titulo_Ventana + QStringLiteral(" - ") + Path_Proyecto + QStringLiteral(" *"));
}

// The selected photos in grid order, however they were picked; the grid's
// own list of them is left as it is.
QStringList TForm1::selectedInGridOrder() const
{
    QStringList paths;
    for (int index : gridSelectedSorted())
        paths.append(gridFileName(index));
    return paths;
}

// One statement for the whole selection, then the flag and the caption mark.
// The repaint and, for labels, the colour counts follow the catalogue's notice.
void TForm1::writeMarks(const std::function<DbResult(const QStringList&)>& write)
{
    if (gridImageCount() == 0)
        return;
    const QStringList paths = selectedInGridOrder();
    // Nothing selected: nothing to write, and nothing became unsaved.
    if (paths.isEmpty())
        return;
    const DbResult written = write(paths);
    if (!written.statement.isEmpty())
        Log(written.statement);
    reportFailure(written, 0, QStringLiteral("MsgBox23"));
    Marca_Cambios_Sin_Guardar();
}

void TForm1::Set_BDD_Color(const QString& codigo)
{
    writeMarks([this, codigo](const QStringList& paths) { return catalogue().setLabel(paths, codigo); });
}

void TForm1::Set_BDD_Puntuacion(int estrellas)
{
    if (estrellas < 0 || estrellas > 5)
        return;
    writeMarks([this, estrellas](const QStringList& paths) { return catalogue().setStars(paths, estrellas); });
}

// ---- Swatches and their pop-up entries; the counts follow the label ----

void TForm1::Image4Click() { Set_BDD_Color(Colores_Orden_Usuario().at(0)); }
void TForm1::Image5Click() { Set_BDD_Color(Colores_Orden_Usuario().at(1)); }
void TForm1::Image2Click() { Set_BDD_Color(Colores_Orden_Usuario().at(2)); }
void TForm1::Image3Click() { Set_BDD_Color(Colores_Orden_Usuario().at(3)); }
void TForm1::Image1Click() { Set_BDD_Color(Colores_Orden_Usuario().at(4)); }
void TForm1::Image16Click() { Set_BDD_Color(Colores_Orden_Usuario().at(5)); }
void TForm1::Image17Click() { Set_BDD_Color(Colores_Orden_Usuario().at(6)); }
void TForm1::Image18Click() { Set_BDD_Color(Colores_Orden_Usuario().at(7)); }

// ---- Star buttons; the colour counts do not change ----

void TForm1::Image10Click()
{
    setStarPictures(1);
    Set_BDD_Puntuacion(1);
}

void TForm1::Image9Click()
{
    setStarPictures(2);
    Set_BDD_Puntuacion(2);
}

void TForm1::Image8Click()
{
    setStarPictures(3);
    Set_BDD_Puntuacion(3);
}

void TForm1::Image7Click()
{
    setStarPictures(4);
    Set_BDD_Puntuacion(4);
}

void TForm1::Image6Click()
{
    setStarPictures(5);
    Set_BDD_Puntuacion(5);
}

void TForm1::Image10DblClick()
{
    setStarPictures(0);
    Set_BDD_Puntuacion(0);
}

// ---- Keys of the grid ----

void TForm1::ImageEnFolderMView1KeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Delete) {
        Borrarimagenfsica1Click();
        return;
    }
    if (key == Qt::Key_F5) {
        for (int index : gridSelectedInOrder())
            gridUpdateImage(index);
        Mensaje(QStringLiteral("Info"), Texto(0, QStringLiteral("MsgBox38")), 0);
        return;
    }
    // Only the numeric keypad labels; the main keyboard's digits do nothing.
    const int position = keypadPosition(key, shift);
    if (position == 0)
        return;
    Set_BDD_Color(Colores_Orden_Usuario().at(position - 1));
}

// ---- Grid calls ----

void TForm1::gridRepaintAll() { ui->ImageEnFolderMView1->viewport()->update(); }

void TForm1::connectLabelCommands()
{
    connect(ui->ImageEnFolderMView1, &plat::ThumbnailGrid::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
                ImageEnFolderMView1KeyDown(key, modifiers);
                if (!text.isEmpty())
                    ImageEnFolderMView1KeyPress(text.front());
            });
    connect(ui->ImageEnFolderMView1, &plat::ThumbnailGrid::imageDoubleClicked, this,
            [this](int) { ImageEnFolderMView1DblClick(); });

    // Swatches and their pop-up entries share one handler each.
    const struct {
        QLabel* swatch;
        const char* entry;
        void (TForm1::*handler)();
    } colours[] = {
        {ui->Image4, "Color11", &TForm1::Image4Click},   {ui->Image5, "Color21", &TForm1::Image5Click},
        {ui->Image2, "Color31", &TForm1::Image2Click},   {ui->Image3, "Color41", &TForm1::Image3Click},
        {ui->Image1, "Color51", &TForm1::Image1Click},   {ui->Image16, "Color61", &TForm1::Image16Click},
        {ui->Image17, "Color71", &TForm1::Image17Click}, {ui->Image18, "Color81", &TForm1::Image18Click},
    };
    for (const auto& c : colours) {
        const auto handler = c.handler;
        new LabelClicks(c.swatch, [this, handler] { (this->*handler)(); });
        connect(menuEntry(QLatin1String(c.entry)), &QAction::triggered, this, handler);
    }

    const struct {
        QLabel* star;
        const char* entry;
        void (TForm1::*handler)();
    } stars[] = {
        {ui->Image10, "N12", &TForm1::Image10Click}, {ui->Image9, "N13", &TForm1::Image9Click},
        {ui->Image8, "N14", &TForm1::Image8Click},   {ui->Image7, "N15", &TForm1::Image7Click},
        {ui->Image6, "N16", &TForm1::Image6Click},
    };
    for (const auto& s : stars) {
        const auto handler = s.handler;
        std::function<void()> doubleClick;
        if (s.star == ui->Image10)
            doubleClick = [this] { Image10DblClick(); };
        new LabelClicks(s.star, [this, handler] { (this->*handler)(); }, doubleClick);
        connect(menuEntry(QLatin1String(s.entry)), &QAction::triggered, this, handler);
    }
    connect(menuEntry(QStringLiteral("Ninguna1")), &QAction::triggered, this, &TForm1::Image10DblClick);
}
