// The about window: change log, version, credits, the fade-in at every
// showing, and the web site link.
#include "mainwindow/about/Form7_Acercade.h"
#include "mainwindow/external/ProgramasExternos.h"
#include "platform/file_kinds.h"
#include "tests/mainwindow/unit1_fixture.h"
#include "ui_Form7_Acercade.h"

#include <QMouseEvent>
#include <QRegularExpression>

using namespace unit1_testing;
using testing_support::RecordingLauncher;
using testing_support::ScriptedDialogs;
using testing_support::waitUntil;

namespace {

class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::installFreshConfig().isEmpty());
        formPtr = std::make_unique<TForm7>();
        ScriptedDialogs::instance().clear();
        RecordingLauncher::instance().opened.clear();
        RecordingLauncher::instance().started.clear();
    }

    // Shows the window; `work` runs while it is on screen.
    int show(std::function<int(TForm7&)> work)
    {
        ScriptedDialogs::instance().pushModal([work](QDialog* d) { return work(*static_cast<TForm7*>(d)); });
        return form().Mostrar();
    }

    static bool fadedIn(TForm7& w) { return waitUntil([&] { return w.AlphaBlendValue() == 255; }, 10000); }

    std::unique_ptr<TForm7> formPtr;
    TForm7& form() { return *formPtr; }
};

TEST_F(About, ShowsTheChangeLogBesideTheProgramAndTheVersion)
{
    QFile shipped(TForm7::RutaChangelog());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "CHANGELOG.txt is not beside the program";
    const QString text = QString::fromUtf8(shipped.readAll());
    ASSERT_FALSE(text.isEmpty());
    show([&](TForm7& w) {
        EXPECT_EQ(w.ui->Memo1->toPlainText(), text);
        EXPECT_TRUE(w.ui->Memo1->isReadOnly());
        EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("1.2.0"));
        w.ui->Button1->click();
        return w.result();
    });
}

// What the change log says the grid shows, the grid shows: every picture
// kind its lines about the grid name is a kind the grid lists.
TEST_F(About, TheChangeLogClaimsNoKindTheGridLeavesOut)
{
    QFile shipped(TForm7::RutaChangelog());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'));
    // A kind as the log names it, and a file of that kind.
    const std::pair<const char*, const char*> kinds[] = {
        {"JPEG", "a.jpg"}, {"TIFF", "a.tif"}, {"PSD", "a.psd"}, {"RAW", "a.nef"}, {"PNG", "a.png"},
        {"GIF", "a.gif"},  {"BMP", "a.bmp"},  {"WEBP", "a.webp"}, {"HEIC", "a.heic"}, {"CR3", "a.cr3"}};
    int gridLines = 0;
    for (const QString& line : lines) {
        if (!line.contains(QStringLiteral("cuadrícula")) && !line.contains(QStringLiteral("grid")))
            continue;
        ++gridLines;
        for (const auto& [kind, file] : kinds) {
            if (line.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(kind))))) {
                EXPECT_TRUE(plat::isPhotoName(QLatin1String(file))) << kind << " in: " << line.toStdString();
            }
        }
    }
    EXPECT_EQ(gridLines, 2); // one in each language
}

TEST_F(About, AMissingChangeLogLeavesTheLogEmptyAndTheRestWorks)
{
    form().ui->Memo1->setPlainText(QStringLiteral("old text"));
    form().Changelog = QStringLiteral("/nonexistent/CHANGELOG.txt");
    show([&](TForm7& w) {
        EXPECT_EQ(w.ui->Memo1->toPlainText(), QString());
        EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("1.2.0"));
        EXPECT_TRUE(w.Timer1.isActive());
        EXPECT_TRUE(fadedIn(w));
        w.ui->Button1->click();
        return w.result();
    });
}

TEST_F(About, FadesInFromTransparentAtEveryShowing)
{
    EXPECT_EQ(form().AlphaBlendValue(), 0);
    EXPECT_EQ(form().windowOpacity(), 0.0);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        show([&](TForm7& w) {
            EXPECT_LT(w.AlphaBlendValue(), 255);
            EXPECT_EQ(w.Timer1.interval(), 10);
            // Every step reaches the window itself, one unit at a time.
            int last = w.AlphaBlendValue();
            bool steady = true;
            waitUntil([&] {
                const int now = w.AlphaBlendValue();
                steady = steady && now >= last && qAbs(w.windowOpacity() - now / 255.0) < 1e-6;
                last = now;
                return now == 255;
            }, 10000);
            EXPECT_TRUE(steady);
            EXPECT_EQ(w.AlphaBlendValue(), 255);
            EXPECT_EQ(w.windowOpacity(), 1.0);
            // The next tick finds it opaque and stops.
            EXPECT_TRUE(waitUntil([&] { return !w.Timer1.isActive(); }, 2000));
            EXPECT_EQ(w.AlphaBlendValue(), 255);
            w.ui->Button1->click();
            return w.result();
        });
        EXPECT_EQ(form().AlphaBlendValue(), 0);
        EXPECT_FALSE(form().Timer1.isActive());
    }
}

TEST_F(About, ClosingHalfWayStopsTheFade)
{
    show([&](TForm7& w) {
        waitUntil([&] { return w.AlphaBlendValue() > 5; }, 5000);
        w.reject();
        return w.result();
    });
    EXPECT_EQ(form().AlphaBlendValue(), 0);
    EXPECT_EQ(form().windowOpacity(), 0.0);
    EXPECT_FALSE(form().Timer1.isActive());
}

TEST_F(About, CreditsNameTheLibrariesWithTheirVersions)
{
    const QString credits = form().ui->Memo2->toPlainText();
    EXPECT_TRUE(form().ui->Memo2->isReadOnly());
    for (const QString& name : {QStringLiteral("Qt ") + QLatin1String(qVersion()), QStringLiteral("SQLite 3."),
                                QStringLiteral("Exiv2 0."), QStringLiteral("LibRaw 0."), QStringLiteral("libjpeg-turbo 2.")})
        EXPECT_TRUE(credits.contains(name)) << name.toStdString() << " in\n" << credits.toStdString();
}

TEST_F(About, TheLinkOpensTheMakersWebSite)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(form().ui->Label6, &release);
    ASSERT_EQ(RecordingLauncher::instance().opened.size() + RecordingLauncher::instance().started.size(), 1u);
    if (!RecordingLauncher::instance().opened.empty()) {
        EXPECT_EQ(RecordingLauncher::instance().opened[0], ProgramasExternos::Web());
    }
    EXPECT_EQ(form().ui->Label6->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
