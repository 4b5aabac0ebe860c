// A folder or file named on the command line that cannot be opened (it does
// not exist, or its name is not valid UTF-8) is said, and the usual folder
// is shown instead.
#include "tests/mainwindow/unit1_fixture.h"
#include "tests/mainwindow/unit1_test_access.h"

#include <sys/stat.h>

using namespace unit1_testing;
using testing_support::ScriptedDialogs;

namespace {

class StartArgument : public MainWindowTest {
protected:
    QStringList texts() const { return ScriptedDialogs::instance().texts(); }
};

TEST_F(StartArgument, AFolderNameThatIsNoTextIsSaid)
{
    const QString last = folder(QStringLiteral("last"));
    makePhotos(last, 1);
    setSetting(QStringLiteral("ultimo_directorio"), last);
    const QByteArray raw = QFile::encodeName(root.path()) + "/Sesi\xf3n";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);

    TForm1& w = makeWindow({QFile::decodeName(raw)});
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    EXPECT_EQ(w.Directory(), last);
    ASSERT_EQ(texts().size(), 1) << texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts().first().startsWith(TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxArgumentoIlegible"))));
    EXPECT_TRUE(texts().first().contains(QStringLiteral("Sesi"))) << texts().first().toStdString();
}

TEST_F(StartArgument, AFolderThatIsNotThereIsSaid)
{
    const QString last = folder(QStringLiteral("last"));
    makePhotos(last, 1);
    setSetting(QStringLiteral("ultimo_directorio"), last);
    const QString nope = root.path() + QStringLiteral("/nope");
    TForm1& w = makeWindow({nope});
    TForm1TestAccess::FormShow(w);
    finishIndexing();
    EXPECT_EQ(w.Directory(), last);
    ASSERT_EQ(texts().size(), 1) << texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts().first(),
              TForm1TestAccess::Texto(w, 1, QStringLiteral("MsgBoxArgumentoNoExiste")) + QLatin1Char('\n') + nope);
}

} // namespace
