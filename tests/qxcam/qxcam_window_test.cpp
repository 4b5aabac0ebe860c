// The control window: the camera's settings as the camera reports them, the
// compensation bar, the two widths, the clocks and their synchronisation.
#include "tests/qxcam/qxcam_fixture.h"

#include <QDateTime>

using namespace qxcam_testing;

namespace {

// Fixture for window tests: each test calls start() for its TForm2 and reads the widgets through
// w.ui.
class Window : public QxcamTest {};

TEST_F(Window, SettingsShowWhenTheSessionOpensAndWhenTheyChange)
{
    TForm2& w = start();
    // The labels below are only checked after pump(). This first block checks the values shown
    // once the session is open, before any change.
    pump();
    EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("5.6"));
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("125"));
    EXPECT_EQ(w.ui->Label5->text(), QStringLiteral("100"));
    EXPECT_EQ(w.ui->Label6->text(), QStringLiteral("Auto"));
    EXPECT_EQ(w.ui->Label8->text(), QStringLiteral("n.a"));
    EXPECT_EQ(w.ui->Label9->text(), QStringLiteral("0"));
    // The battery level is shown twice, as the bar's value and as the percent text in Label15, and
    // the two must agree.
    EXPECT_EQ(w.ui->ProgressBar3->value(), 75);
    EXPECT_EQ(w.ui->Label15->text(), QStringLiteral("75%"));

    // One script changes seven properties together. Each change has its own check below, so a
    // label that stopped following fails on its own line.
    command({QStringLiteral("prop 0x405 0x38"), QStringLiteral("prop 0x406 0x10"), QStringLiteral("prop 0x402 0x29"),
             QStringLiteral("prop 0x106 9"), QStringLiteral("prop 0x107 5200"), QStringLiteral("prop 0x407 0xF5"),
             QStringLiteral("prop 8 0xFFFFFFFF")});
    pump();
    EXPECT_EQ(w.ui->Label3->text(), QStringLiteral("8"));
    EXPECT_EQ(w.ui->Label4->text(), QStringLiteral("30 h"));
    EXPECT_EQ(w.ui->Label5->text(), QString()); // a code the table does not know
    EXPECT_EQ(w.ui->Label6->text(), QStringLiteral("Color temperature"));
    EXPECT_EQ(w.ui->Label8->text(), QStringLiteral("5200 K."));
    EXPECT_EQ(w.ui->Label9->text(), QStringLiteral("-1 1/3"));
    // The bar follows the exposure text one position per third of a step: "-1 1/3" is three thirds
    // plus one below zero, so -4.
    EXPECT_EQ(w.ui->TrackBar1->value(), -4);
    EXPECT_EQ(w.ui->ProgressBar3->value(), 100); // on mains power
    EXPECT_EQ(w.ui->Label15->text(), QStringLiteral("100%"));
}

TEST_F(Window, FailedReadsShowNoTextAndLeaveTheBatteryAsItWas)
{
    TForm2& w = start();
    pump();
    ASSERT_EQ(w.ui->ProgressBar3->value(), 75);
    // The busy line comes first so that the reads caused by the property change fail. The read
    // labels go empty, Label8 keeps "n.a" and the battery keeps its last 75.
    command({QStringLiteral("busy 1000"), QStringLiteral("prop 0x405 0x38")});
    pump();
    for (QLabel* l : {w.ui->Label3, w.ui->Label4, w.ui->Label5, w.ui->Label6, w.ui->Label9})
        EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
    EXPECT_EQ(w.ui->Label8->text(), QStringLiteral("n.a"));
    EXPECT_EQ(w.ui->ProgressBar3->value(), 75);
    EXPECT_EQ(w.ui->Label15->text(), QStringLiteral("75%"));
}

// One exposure text and the bar position expected after TrackBar_Posicion_Exposicion. The bar
// always starts at 2, so an expected 2 for an ignored text means the bar did not move.
struct BarCase {
    const char* text;
    int position;
};

// Lets gtest print a failing case as its text and position.
void PrintTo(const BarCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.position; }

class CompensationBar : public QxcamTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(CompensationBar, FollowsThirdStepsAndIgnoresOtherTexts)
{
    TForm2& w = start();
    // The bar starts at 2 so that the texts the bar must ignore can be seen to leave it there.
    w.ui->TrackBar1->setValue(2);
    w.ui->Label9->setText(QString::fromUtf8(GetParam().text));
    // Called directly, so no events need pumping before the check.
    w.TrackBar_Posicion_Exposicion();
    EXPECT_EQ(w.ui->TrackBar1->value(), GetParam().position);
}

// The positions run from -6 to +6: "+1 2/3" is three positions for the whole step plus two thirds,
// so 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, CompensationBar,
    ::testing::Values(BarCase{"0", 0}, BarCase{"-1/3", -1}, BarCase{"-2/3", -2}, BarCase{"-1", -3}, BarCase{"-1 1/3", -4},
                      BarCase{"-1 2/3", -5}, BarCase{"-2", -6}, BarCase{"+1/3", 1}, BarCase{"+2/3", 2}, BarCase{"+1", 3},
                      BarCase{"+1 1/3", 4}, BarCase{"+1 2/3", 5}, BarCase{"+2", 6},
                      // half steps and non-values leave it where it was
                      BarCase{"+1/2", 2}, BarCase{"-1 1/2", 2}, BarCase{"No settings", 2}, BarCase{"n.a", 2},
                      BarCase{"", 2}));

TEST_F(Window, MovingTheBarOnlyLogsAndNeverChangesTheCamera)
{
    TForm2& w = start();
    // The count of recorded calls before the move, so that callsSince(before) holds only the calls
    // the move caused.
    const qsizetype before = calls().size();
    w.ui->TrackBar1->setValue(4);
    EXPECT_TRUE(w.ui->Memo1->toPlainText().endsWith(QLatin1String("TRACKBAR CHANGE")));
    EXPECT_TRUE(callsSince(before).isEmpty());
}

TEST_F(Window, NarrowAndWideViews)
{
    TForm2& w = start();
    // The window starts narrow at 200. Button2 widens it to 450 and hides itself; Button1 narrows
    // it back and shows Button2 again.
    EXPECT_EQ(w.width(), 200);
    w.ui->Button2->click();
    EXPECT_EQ(w.width(), 450);
    // isVisibleTo(&w) checks visibility against the window itself, so it works without the window
    // being shown on screen.
    EXPECT_FALSE(w.ui->Button2->isVisibleTo(&w));
    w.ui->Button1->click();
    EXPECT_EQ(w.width(), 200);
    EXPECT_TRUE(w.ui->Button2->isVisibleTo(&w));
    EXPECT_FALSE(w.ui->Memo1->isVisibleTo(&w)); // the log stays hidden
}

TEST_F(Window, LanguageListChangesNothing)
{
    TForm2& w = start();
    // Choosing the second entry must leave the captions as they were.
    w.ui->ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(w.ui->Button1->text(), QStringLiteral("Ocultar"));
    EXPECT_EQ(w.ui->Label7->text(), QStringLiteral("Conectada"));
}

TEST_F(Window, ComputerClockHasNoLeadingZeros)
{
    // Day, month, hour, minute and second are printed without padding: 5 March at 09:07:02 gives
    // "5/3/2018 9:7:2".
    EXPECT_EQ(TForm2::FechaHoraSistema(QDateTime(QDate(2018, 3, 5), QTime(9, 7, 2))), QStringLiteral("5/3/2018 9:7:2"));
    EXPECT_EQ(TForm2::FechaHoraSistema(QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("31/12/2019 23:59:59"));
}

TEST_F(Window, CameraClockIsShownEverySecondAndEmptyWhenUnreadable)
{
    // The camera clock is scripted before start(), so the first tick already reads it.
    setUpCamera({QStringLiteral("clock 2018 1 2 14 5 3")});
    TForm2& w = start();
    // The tick is called directly rather than waiting on the timer. Edit2 must show the camera
    // clock in the same unpadded form, and Edit1 must be filled too.
    w.Timer_RelojTimer();
    EXPECT_EQ(w.ui->Edit2->text(), QStringLiteral("2/1/2018 14:5:3"));
    EXPECT_FALSE(w.ui->Edit1->text().isEmpty());
    EXPECT_EQ(Form2->Timer_Reloj.interval(), 1000);

    // After a failed read, the next tick empties Edit2 instead of keeping the last time it showed.
    command(QStringLiteral("clock fail read"));
    pump();
    w.Timer_RelojTimer();
    EXPECT_EQ(w.ui->Edit2->text(), QString());
}

TEST_F(Window, SynchroniseSetsTheCameraClockFromTheComputer)
{
    setUpCamera({QStringLiteral("clock 2001 1 1 0 0 0")});
    TForm2& w = start();
    // The window of one second either side of the click allows for the camera keeping only whole
    // seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w.ui->Button3->click();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // A successful synchronisation shows no dialog.
    EXPECT_TRUE(dialogs().shown().empty());

    cam::CameraTime clock;
    // The clock is read back through the same SDK the window writes through.
    ASSERT_EQ(cam::sdk().getPropertyData(CanonSDKControl::CameraRef, cam::kPropDateTime, 0, sizeof clock, &clock), cam::kOk);
    const QDateTime camera(QDate(int(clock.year), int(clock.month), int(clock.day)),
                           QTime(int(clock.hour), int(clock.minute), int(clock.second)));
    // The milliseconds of before are dropped because the camera's time carries no fraction of a
    // second.
    EXPECT_GE(camera, before.addMSecs(-before.time().msec()));
    EXPECT_LE(camera, after);
}

TEST_F(Window, FailedSynchronisationIsSaid)
{
    setUpCamera({QStringLiteral("clock fail write")});
    TForm2& w = start();
    // The click handler is called directly.
    w.Button3Click();
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown().front().text, QStringLiteral("Ha ocurrido un error sincronizando fecha y hora"));
    // The failure also leaves its code in LastSdkError.
    EXPECT_NE(CanonSDKControl::LastSdkError, cam::kOk);
}

} // namespace
