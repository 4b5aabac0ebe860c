// What each kind of message shows, plays and answers.
#include "tests/services/msgbox/msgbox_fixture.h"

#include <QFile>

namespace {

// The state of the box while it is on screen, as the user would see it.
struct Seen {
    QString title;
    QString text;
    QStringList pictures;        // object names of the pictures shown
    QStringList buttons;         // "name=caption" of the buttons shown
    bool picturesHaveImages = true;
    bool informational = false;
};

Seen look(QDialog* d)
{
    Ui::TForm6& ui = *static_cast<TForm6*>(d)->ui;
    Seen s;
    s.title = d->windowTitle();
    s.text = ui.Label1->text();
    for (QLabel* p : {ui.Image1_Informacion, ui.Image2_Question, ui.Image3_Busqueda, ui.Image4_Bomba,
                      ui.Image5_Brujula}) {
        if (!p->isHidden())
            s.pictures << p->objectName();
        s.picturesHaveImages = s.picturesHaveImages && !p->pixmap().isNull();
    }
    for (QPushButton* b : {ui.Button1, ui.Button2, ui.Button3})
        if (!b->isHidden())
            s.buttons << b->objectName() + QLatin1Char('=') + b->text();
    s.informational = d->property(plat::kInformationalProperty).toBool();
    return s;
}

struct KindCase {
    int kind;
    const char* picture;
    QStringList buttons;
    QStringList sounds;
};

TEST_F(MsgBoxTest, EachKindShowsItsPictureButtonsAndSound)
{
    const QStringList ok = {QStringLiteral("Button1=Aceptar")};
    const QStringList yesNo = {QStringLiteral("Button2=Sí"), QStringLiteral("Button3=No")};
    const QStringList notice = {QStringLiteral(":/sounds/200.wav")};
    const QStringList error = {QStringLiteral(":/sounds/100.wav")};
    const KindCase cases[] = {
        {0, "Image1_Informacion", ok, notice}, {1, "Image2_Question", yesNo, notice},
        {2, "Image3_Busqueda", ok, {}},        {3, "Image4_Bomba", ok, error},
        {4, "Image5_Brujula", ok, {}},         {7, "Image1_Informacion", ok, notice},
        {-1, "Image1_Informacion", ok, notice}, {0, "Image1_Informacion", ok, notice},
    };
    // One box after the other: nothing of a call may show in the next.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        played().clear();
        Seen seen;
        dialogs().pushModal([&seen](QDialog* d) {
            seen = look(d);
            return 0;
        });
        Form6->MsgBox(QStringLiteral("Título %1").arg(c.kind), QStringLiteral("Texto %1").arg(c.kind), c.kind);
        EXPECT_EQ(seen.title, QStringLiteral("Título %1").arg(c.kind));
        EXPECT_EQ(seen.text, QStringLiteral("Texto %1").arg(c.kind));
        EXPECT_EQ(seen.pictures, QStringList{QLatin1String(c.picture)});
        EXPECT_TRUE(seen.picturesHaveImages);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.informational, c.kind != 1);
        EXPECT_EQ(played(), c.sounds);
    }
    ASSERT_EQ(dialogs().shown().size(), std::size(cases));
    EXPECT_EQ(dialogs().shown().front().name, QStringLiteral("Form6"));
    EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Texto 0"));
}

TEST_F(MsgBoxTest, ButtonTextsFollowTheActiveLanguage)
{
    traductor_test::activate(QStringLiteral("English"));
    QStringList buttons;
    dialogs().pushModal([&buttons](QDialog* d) {
        buttons = look(d).buttons;
        return 0;
    });
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("?"), 1);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Button2=Yes"), QStringLiteral("Button3=No")}));
}

TEST_F(MsgBoxTest, OnlyYesAnswersYes)
{
    pushClick(&Ui::TForm6::Button2);
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Guardar?"), 1);
    EXPECT_TRUE(Form6->Respuesta);

    pushClick(&Ui::TForm6::Button3);
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Guardar?"), 1);
    EXPECT_FALSE(Form6->Respuesta);

    pushClick(&Ui::TForm6::Button2);
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Guardar?"), 1);
    pushCloseWindow();
    Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Guardar?"), 1);
    EXPECT_FALSE(Form6->Respuesta) << "closing a question after a Yes answers No";
}

TEST_F(MsgBoxTest, OtherKindsLeaveTheLastAnswer)
{
    for (bool answer : {true, false}) {
        pushClick(answer ? &Ui::TForm6::Button2 : &Ui::TForm6::Button3);
        Form6->MsgBox(QStringLiteral("Orvinta"), QStringLiteral("¿Borrar?"), 1);
        for (int kind : {0, 2, 3, 4, 9}) {
            pushClick(&Ui::TForm6::Button1);
            Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("Hecho"), kind);
            EXPECT_EQ(Form6->Respuesta, answer) << "kind " << kind;
        }
    }
}

TEST_F(MsgBoxTest, ScriptedRunsMayLeaveAnInformationUnanswered)
{
    Form6->MsgBox(QStringLiteral("Info"), QStringLiteral("Sin respuesta"), 0);
    EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("Sin respuesta")});
}

TEST(MsgBoxSounds, AreEmbeddedWaveFiles)
{
    struct Expected {
        const char* path;
        quint16 channels;
    };
    for (const Expected e : {Expected{":/sounds/100.wav", 1}, Expected{":/sounds/200.wav", 2}}) {
        QFile f(QLatin1String(e.path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << e.path;
        const QByteArray head = f.read(44);
        ASSERT_EQ(head.size(), 44);
        EXPECT_EQ(head.left(4), QByteArray("RIFF"));
        EXPECT_EQ(head.mid(8, 8), QByteArray("WAVEfmt "));
        auto u16 = [&](int at) { return quint16(uchar(head[at]) | uchar(head[at + 1]) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        EXPECT_EQ(u16(20), 1) << "PCM";
        EXPECT_EQ(u16(22), e.channels);
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u16(34), 16);
        EXPECT_GT(u32(40), 0u);
    }
}

} // namespace
