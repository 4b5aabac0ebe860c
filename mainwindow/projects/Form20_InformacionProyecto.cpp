#include "mainwindow/projects/Form20_InformacionProyecto.h"

#include "mainwindow/Unit1.h"
#include "platform/dialogs.h"
#include "services/SQLiteTraductor.h"
#include "services/SqlQuote.h"
#include "services/msgbox/ProgramMessage.h"
#include "ui_Form20_InformacionProyecto.h"

#include <QMenuBar>
#include <QTextEdit>

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm20>())
{
    ui->setupUi(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    ui->RichEdit1->setFont(font);
    ui->RichEdit1->setTextColor(Qt::white);
    ui->RichEdit1->setStyleSheet(QStringLiteral("background-color: #191919; color: #ffffff;"));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setGeometry(0, 0, width(), 24);
    QTextEdit* edit = ui->RichEdit1;
    const auto entry = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        return action;
    };

    QMenu* editar = MainMenu1->addMenu(QStringLiteral("Editar"));
    connect(entry(editar, "EditUndo1", QStringLiteral("Deshacer"), QKeySequence::Undo), &QAction::triggered, edit, &QTextEdit::undo);
    editar->addSeparator();
    connect(entry(editar, "EditCut1", QStringLiteral("Cortar"), QKeySequence::Cut), &QAction::triggered, edit, &QTextEdit::cut);
    connect(entry(editar, "EditCopy1", QStringLiteral("Copiar"), QKeySequence::Copy), &QAction::triggered, edit, &QTextEdit::copy);
    connect(entry(editar, "EditPaste1", QStringLiteral("Pegar"), QKeySequence::Paste), &QAction::triggered, edit, &QTextEdit::paste);
    connect(entry(editar, "EditSelectAll1", QStringLiteral("Seleccionar todo"), QKeySequence::SelectAll),
            &QAction::triggered, edit, &QTextEdit::selectAll);

    QMenu* formato = MainMenu1->addMenu(QStringLiteral("Formato"));
    const auto estilo = [&](const char* name, const QString& caption, const QKeySequence& key,
                            const std::function<void(QTextCharFormat&)>& apply) {
        connect(entry(formato, name, caption, key), &QAction::triggered, this, [edit, apply] {
            QTextCharFormat format;
            apply(format);
            edit->mergeCurrentCharFormat(format);
        });
    };
    estilo("RichEditBold1", QStringLiteral("Negrita"), QKeySequence::Bold, [edit](QTextCharFormat& f) {
        f.setFontWeight(edit->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    });
    estilo("RichEditItalic1", QStringLiteral("Cursiva"), QKeySequence::Italic,
           [edit](QTextCharFormat& f) { f.setFontItalic(!edit->fontItalic()); });
    estilo("RichEditUnderline1", QStringLiteral("Subrayado"), QKeySequence::Underline,
           [edit](QTextCharFormat& f) { f.setFontUnderline(!edit->fontUnderline()); });
    estilo("RichEditStrikeOut1", QStringLiteral("Tachado"), {},
           [edit](QTextCharFormat& f) { f.setFontStrikeOut(!edit->currentCharFormat().fontStrikeOut()); });
    formato->addSeparator();
    connect(entry(formato, "RichEditAlignLeft1", QStringLiteral("Alinear a la izquierda")), &QAction::triggered, this,
            [edit] { edit->setAlignment(Qt::AlignLeft); });
    connect(entry(formato, "RichEditAlignCenter1", QStringLiteral("Centrar")), &QAction::triggered, this,
            [edit] { edit->setAlignment(Qt::AlignHCenter); });
    connect(entry(formato, "RichEditAlignRight1", QStringLiteral("Alinear a la derecha")), &QAction::triggered, this,
            [edit] { edit->setAlignment(Qt::AlignRight); });
    formato->addSeparator();
    connect(entry(formato, "SelectFont1", QStringLiteral("Fuente ...")), &QAction::triggered, this,
            &TForm20::SelectFont1Click);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm20::Button1Click);
}

TForm20::~TForm20() = default;

QString TForm20::Sentencia(const QString& texto)
{
    return QStringLiteral("UPDATE InfoProyecto SET Info=") + SqlText(texto);
}

void TForm20::SelectFont1Click()
{
    const std::optional<QFont> font = plat::dialogs().font(this, ui->RichEdit1->currentFont(), QString());
    if (!font)
        return;
    QTextCharFormat format;
    format.setFont(*font);
    ui->RichEdit1->mergeCurrentCharFormat(format);
}

void TForm20::Button1Click()
{
    const QString statement = Sentencia(ui->RichEdit1->toPlainText());
    plat::ShowMessage(statement);
    if (!Form1 || !Form1->catalogExec(statement))
        showProgramMessage(this, QStringLiteral("Error"), SQLiteTraductor::SQLiteTraductor_GetText(5, "MsgBox1"), 3);
}
