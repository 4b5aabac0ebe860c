// Renaming a photo from the grid's pop-up menu: which names are refused, and
// a renamed photo keeping its label, stars and place in the catalogue, also
// after the folder watching has seen the rename.
#include "mainwindow/RenombrarFoto.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"
#include "tests/support/photo_factory.h"
#include "ui_RenombrarArchivo.h"

using namespace unit1_testing;
using testing_support::ScriptedDialogs;
using testing_support::Shown;
using testing_support::waitUntil;
using Problema = RenombrarFoto::Problema;

namespace {

// ---- Names ----

struct NameCase {
    const char* name;
    Problema problema;
};

class RenameNames : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* existing : {"a.jpg", "b.jpg"}) {
            QFile f(dir.filePath(QLatin1String(existing)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir(QStringLiteral("carpeta.jpg"));
        QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("enlace.jpg")));
    }
    QTemporaryDir dir;
};

TEST_P(RenameNames, AreCheckedBeforeAnythingChanges)
{
    const auto esFoto = [](const QString& name) {
        return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".nef"), Qt::CaseInsensitive);
    };
    EXPECT_EQ(RenombrarFoto::Comprueba(dir.filePath(QStringLiteral("a.jpg")), QString::fromUtf8(GetParam().name), esFoto),
              GetParam().problema);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameNames,
    ::testing::Values(NameCase{"c.jpg", Problema::Ninguno}, NameCase{"  boda 01.jpg ", Problema::Ninguno},
                      NameCase{"O'Brien.NEF", Problema::Ninguno}, NameCase{"", Problema::Vacio},
                      NameCase{"   ", Problema::Vacio}, NameCase{".", Problema::NoValido},
                      NameCase{"..", Problema::NoValido}, NameCase{"/", Problema::NoValido},
                      NameCase{"sub/c.jpg", Problema::NoValido}, NameCase{"../c.jpg", Problema::NoValido},
                      NameCase{"a.jpg", Problema::SinCambio}, NameCase{"b.jpg", Problema::Existe},
                      NameCase{"carpeta.jpg", Problema::Existe}, NameCase{"enlace.jpg", Problema::Existe},
                      NameCase{"c.txt", Problema::NoEsFoto}, NameCase{"c", Problema::NoEsFoto}));

// ---- The command ----

class RenamePhoto : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        photos = folder(QStringLiteral("fotos"));
        for (const char* name : {"a.jpg", "b.jpg"})
            ASSERT_TRUE(testing_support::makePhoto(photos + QLatin1Char('/') + QLatin1String(name)));
        TForm1& w = makeWindow({photos});
        TForm1TestAccess::FormShow(w);
        finishIndexing();
        ASSERT_EQ(w.gridImageCount(), 2);
        ASSERT_TRUE(w.catalogue().setLabel({at("a.jpg")}, QStringLiteral("COLOR3")));
        ASSERT_TRUE(w.catalogue().setStars({at("a.jpg")}, 4));
        TForm1TestAccess::Update_BDD_Orden(w);
        w.gridSetSelectedIndex(w.gridIndexOf(at("a.jpg")));
    }

    QString at(const char* name) const { return photos + QLatin1Char('/') + QString::fromUtf8(name); }

    // Runs the command; the dialog is answered with `typed` (nothing: cancelled).
    void rename(const std::optional<QString>& typed)
    {
        ScriptedDialogs::instance().pushModal([typed](QDialog* d) {
            auto* dialog = static_cast<DialogoRenombrar*>(d);
            // The dialog offers the current name.
            EXPECT_EQ(dialog->ui->Edit1->text(), QStringLiteral("a.jpg"));
            EXPECT_EQ(dialog->ui->Edit1->selectedText(), QStringLiteral("a"));
            if (!typed) {
                dialog->ui->Button2->click();
                return d->result();
            }
            dialog->ui->Edit1->setText(*typed);
            dialog->ui->Button1->click();
            return d->result();
        });
        QAction* entry = window->findChild<QAction*>(QStringLiteral("Renombrarimagenfsica1"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
    }

    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : ScriptedDialogs::instance().shown())
            if (s.kind != Shown::Modal)
                out << s.text;
        return out;
    }

    QStringList files() const { return QDir(photos).entryList(QDir::Files | QDir::System, QDir::Name); }

    QString photos;
};

TEST_F(RenamePhoto, ThePhotoKeepsItsLabelStarsAndPlaceUnderItsNewName)
{
    const auto before = readCatalog(TForm1TestAccess::catalogPath(*window));
    rename(QStringLiteral("boda 01.jpg"));
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("boda 01.jpg")}));

    const auto check = [&] {
        const auto rows = readCatalog(TForm1TestAccess::catalogPath(*window));
        ASSERT_EQ(rows.size(), 2u);
        const auto renamed = std::find_if(rows.begin(), rows.end(), [&](const CatalogRow& r) { return r.path == at("boda 01.jpg"); });
        ASSERT_NE(renamed, rows.end());
        const auto old = std::find_if(before.begin(), before.end(), [&](const CatalogRow& r) { return r.path == at("a.jpg"); });
        EXPECT_EQ(renamed->id, old->id);
        EXPECT_EQ(renamed->color, QStringLiteral("COLOR3"));
        EXPECT_EQ(renamed->stars, 4);
        EXPECT_EQ(renamed->order, old->order);
        EXPECT_EQ(TForm1TestAccess::Marcas(*window).get(at("boda 01.jpg")), (PhotoMarks{QStringLiteral("COLOR3"), 4}));
        EXPECT_FALSE(TForm1TestAccess::Marcas(*window).contains(at("a.jpg")));
    };
    check();
    // The grid shows the new name at once, in the same place.
    EXPECT_EQ(window->gridFileName(0), at("boda 01.jpg"));
    // The folder watching reports the rename; the row is already where it belongs.
    ASSERT_TRUE(waitUntil([&] { return memoLines().contains(QStringLiteral("IEFMV Monitor Renombrado nuevo: ") + at("boda 01.jpg")); }, 10000));
    check();
    EXPECT_EQ(window->gridIndexOf(at("a.jpg")), -1);
    EXPECT_EQ(window->gridImageCount(), 2);
    EXPECT_TRUE(window->windowTitle().endsWith(QLatin1String(" *")));
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(RenamePhoto, ItsSidecarFollows)
{
    writeFile(at("a.xmp"), 20);
    rename(QStringLiteral("boda.jpg"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("boda.jpg"), QStringLiteral("boda.xmp")}));
}

struct Refusal {
    const char* name;
    const char* typed;
    const char* key;
};

class RenameRefusals : public RenamePhoto, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenameRefusals, ChangeNothingAndSaySo)
{
    const auto before = readCatalog(TForm1TestAccess::catalogPath(*window));
    const QStringList filesBefore = files();
    rename(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(messages(), QStringList{TForm1TestAccess::Texto(*window, 1, QLatin1String(GetParam().key))});
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(*window)), before);
}

INSTANTIATE_TEST_SUITE_P(Names, RenameRefusals,
                         ::testing::Values(Refusal{"Empty", "", "MsgBoxRenombrar1"},
                                           Refusal{"Blank", "  ", "MsgBoxRenombrar1"},
                                           Refusal{"Dot", ".", "MsgBoxRenombrar2"},
                                           Refusal{"DotDot", "..", "MsgBoxRenombrar2"},
                                           Refusal{"Slash", "/", "MsgBoxRenombrar2"},
                                           Refusal{"Path", "../b.jpg", "MsgBoxRenombrar2"},
                                           Refusal{"Existing", "b.jpg", "MsgBoxRenombrar3"},
                                           Refusal{"NotAPhoto", "a.txt", "MsgBoxRenombrar4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenamePhoto, CancelOrTheSameNameDoNothing)
{
    const auto before = readCatalog(TForm1TestAccess::catalogPath(*window));
    rename(std::nullopt);
    rename(QStringLiteral("a.jpg"));
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(readCatalog(TForm1TestAccess::catalogPath(*window)), before);
}

TEST_F(RenamePhoto, WithNothingSelectedNothingIsAsked)
{
    window->gridSetSelectedIndex(-1);
    QAction* entry = window->findChild<QAction*>(QStringLiteral("Renombrarimagenfsica1"));
    entry->trigger();
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());
}

} // namespace
