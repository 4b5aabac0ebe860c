// The histogram window: seven boxes of the selected photo's thumbnail, the
// large one grey at every showing, its channel and style picked by the user,
// and nothing drawn (and no crash) without a photo.
#include "platform/histogram_box.h"
#include "tests/support/odd_files.h"
#include "tests/tools/tools_fixture.h"
#include "tools/histogram/Form19_Histograma.h"
#include "ui_Form19_Histograma.h"

#include <numeric>

namespace {

using namespace tools_testing;
using Box = plat::HistogramBox;

// Builds a uniform 20x10 picture, so every picture made here has 200 pixels, and in a
// single-colour case each channel's one full bin must hold 200.
QImage solid(QColor c)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Paints the right half white over a black picture: with width 20 the inner loop starts at x = 10,
// giving 100 black and 100 white pixels.
QImage blackAndWhite()
{
    QImage image = solid(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// Fixture with an empty catalogue and a host offering two photo paths, then the window built over
// that host; each test feeds a thumbnail through showWith before reading the boxes.
class HistogramWindow : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        // The host and window are only made once the catalogue exists; a failure here ends SetUp
        // before either is built.
        ASSERT_TRUE(testing_support::buildCatalogue(catalogueFile, {}));
        makeHost();
        host->photos = {QStringLiteral("/fotos/a.jpg"), QStringLiteral("/fotos/b.jpg")};
        form = std::make_unique<TForm19>(*host);
    }
    void TearDown() override
    {
        // The window was built over *host, so it is destroyed before the base fixture's teardown
        // runs.
        form.reset();
        ToolWindowTest::TearDown();
    }
    // Registers the picture under the chosen photo's path and selects that photo before FormShow,
    // so the window counts exactly this picture; the default index 1 is "/fotos/b.jpg".
    void showWith(const QImage& thumbnail, int selected = 1)
    {
        host->thumbnails.insert(host->photos[selected], thumbnail);
        host->selected = selected;
        form->FormShow();
    }
    // Boxes are numbered 1 to 7, as caja takes them; box 1 is the large one.
    const plat::Histogram& counts(int box) { return form->caja(box)->histogram(); }
    std::unique_ptr<TForm19> form;
};

// One row of the table: a picture and the level that all of its pixels should reach in each
// channel.
struct BinCase {
    const char* name;
    QImage picture;
    int redLevel, greenLevel, blueLevel, greyLevel;
    int hueLevel; // -1: no hue
};

// Lets gtest name a failing case by its name instead of printing the struct's raw bytes.
void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

class Bins : public HistogramWindow, public ::testing::WithParamInterface<BinCase> {};

// A single-colour picture puts all 200 pixels into one level per channel, so each expected bin
// equals the pixel count. Example: red 255 gives grey 0.299 * 255 = 76.2, so level 76.
TEST_P(Bins, EveryPixelLandsInItsLevel)
{
    const BinCase& c = GetParam();
    showWith(c.picture);
    // 20 * 10 = 200 for every picture in the table.
    const quint32 all = quint32(c.picture.width() * c.picture.height());
    const plat::Histogram& h = counts(1);
    EXPECT_EQ(h.pixels, all);
    EXPECT_EQ(h.red[c.redLevel], all);
    EXPECT_EQ(h.green[c.greenLevel], all);
    EXPECT_EQ(h.blue[c.blueLevel], all);
    EXPECT_EQ(h.grey[c.greyLevel], all);
    // Box 7 counts hue. Grey and black have no hue, so for them the whole hue array must sum to
    // zero. Example: green is 120 degrees, 120 * 256 / 360 = 85.3, so level 85.
    if (c.hueLevel >= 0)
        EXPECT_EQ(counts(7).hue[c.hueLevel], all);
    else
        EXPECT_EQ(std::accumulate(counts(7).hue.begin(), counts(7).hue.end(), quint64(0)), 0u);
    // Every box counted the same picture.
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(counts(n).grey, h.grey) << n;
}

// Grey: 0.299 R + 0.587 G + 0.114 B rounded. Hue: HSV degrees, level = degrees * 256 / 360.
INSTANTIATE_TEST_SUITE_P(
    Table, Bins,
    ::testing::Values(BinCase{"PureRed", solid(QColor(255, 0, 0)), 255, 0, 0, 76, 0},
                      BinCase{"PureGreen", solid(QColor(0, 255, 0)), 0, 255, 0, 150, 85},
                      BinCase{"PureBlue", solid(QColor(0, 0, 255)), 0, 0, 255, 29, 170},
                      BinCase{"MidGrey", solid(QColor(128, 128, 128)), 128, 128, 128, 128, -1},
                      BinCase{"Black", solid(Qt::black), 0, 0, 0, 0, -1}),
    [](const ::testing::TestParamInfo<BinCase>& info) { return std::string(info.param.name); });

// Two uniform halves must put 100 pixels at grey 0, 100 at grey 255, and none in levels 1 to 254.
TEST_F(HistogramWindow, HalfBlackHalfWhiteFillsBothEndsEqually)
{
    showWith(blackAndWhite());
    const plat::Histogram& h = counts(1);
    EXPECT_EQ(h.grey[0], 100u);
    EXPECT_EQ(h.grey[255], 100u);
    // Red is checked only as a sum, because black and white land at opposite ends of it.
    EXPECT_EQ(h.red[0] + h.red[255], 200u);
    EXPECT_EQ(std::accumulate(h.grey.begin() + 1, h.grey.end() - 1, quint64(0)), 0u);
}

// Box 1 grey, boxes 2 to 4 one colour each, box 5 no channel at all, box 6 all four channels as
// lines, box 7 hue as lines.
TEST_F(HistogramWindow, TheBoxesHaveTheirChannelsAndStyles)
{
    showWith(solid(Qt::red));
    const struct {
        int box, channels;
        Box::Style style;
    } expected[] = {{1, Box::Grey, Box::Style::FilledLines},
                    {2, Box::Red, Box::Style::FilledLines},
                    {3, Box::Green, Box::Style::FilledLines},
                    {4, Box::Blue, Box::Style::FilledLines},
                    {5, 0, Box::Style::FilledLines},
                    {6, Box::Red | Box::Green | Box::Blue | Box::Grey, Box::Style::Lines},
                    {7, Box::Hue, Box::Style::Lines}};
    for (const auto& e : expected) {
        EXPECT_EQ(form->caja(e.box)->channels(), e.channels) << e.box;
        EXPECT_EQ(int(form->caja(e.box)->style()), int(e.style)) << e.box;
    }
}

// Button2 puts red in the large box and Button5 all four channels; radio button 1 switches it to
// bars. A new FormShow brings back grey but keeps the bars and the ticked radio.
TEST_F(HistogramWindow, EachShowingStartsGreyAndTheStyleStaysAsLeft)
{
    showWith(solid(Qt::red));
    form->Button2Click();
    EXPECT_EQ(form->caja(1)->channels(), int(Box::Red));
    form->Button5Click();
    EXPECT_EQ(form->caja(1)->channels(), Box::Red | Box::Green | Box::Blue | Box::Grey);
    // click() goes through the button's signal, as a user's click does.
    form->ui->RadioButton1->click();
    EXPECT_EQ(form->caja(1)->style(), Box::Style::Bars);
    // Bars change only the large box.
    EXPECT_EQ(form->caja(2)->style(), Box::Style::FilledLines);
    EXPECT_EQ(form->caja(6)->style(), Box::Style::Lines);

    form->FormShow();
    EXPECT_EQ(form->caja(1)->channels(), int(Box::Grey));
    EXPECT_EQ(form->caja(1)->style(), Box::Style::Bars);
    EXPECT_TRUE(form->ui->RadioButton1->isChecked());
}

// Each FormShow must ask the host for the photo selected at that moment; the last request names
// it.
TEST_F(HistogramWindow, TheSelectedPhotosThumbnailIsAskedForNotAnOldOne)
{
    showWith(solid(Qt::blue), 1);
    ASSERT_FALSE(host->thumbnailRequests.isEmpty());
    EXPECT_EQ(host->thumbnailRequests.back(), QStringLiteral("/fotos/b.jpg"));
    showWith(solid(Qt::green), 0);
    EXPECT_EQ(host->thumbnailRequests.back(), QStringLiteral("/fotos/a.jpg"));
    // green[255] = 200 shows that the new green picture was counted, not the earlier blue one.
    EXPECT_EQ(counts(1).green[255], 200u);
}

// With no photo selected, resizing before and after showing, and a full paint, must leave all
// seven boxes empty.
TEST_F(HistogramWindow, WithoutAPhotoEveryBoxIsEmptyAndResizingDrawsNothing)
{
    form->resize(900, 700); // before any photo was measured
    form->show();
    form->resize(500, 400);
    // -1 selects no photo.
    host->selected = -1;
    form->FormShow();
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(form->caja(n)->isEmpty()) << n;
    form->resize(800, 600);
    // grab() renders the window offscreen, so every box's paint code runs once.
    form->grab(); // paints every box
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(form->caja(n)->isEmpty()) << n;
    form->hide();
}

TEST_F(HistogramWindow, AnUnreadablePhotoLeavesTheBoxesEmpty)
{
    host->selected = 0; // no thumbnail given: the fake decodes the (missing) file
    form->FormShow();
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(form->caja(n)->isEmpty()) << n;
}

// With no selection the command still runs but opens no dialog. With a photo it opens the window
// modally; the handler checks that box 1 has counts while the window is up.
TEST_F(HistogramWindow, TheCommandNeedsASelectedPhoto)
{
    host->selected = -1;
    // run() reports true even though no dialog appears.
    EXPECT_TRUE(host->commands().run(QStringLiteral("VerHistogramas1")));
    EXPECT_TRUE(ScriptedDialogs::instance().shown().empty());

    host->thumbnails.insert(QStringLiteral("/fotos/a.jpg"), solid(Qt::red));
    host->selected = 0;
    bool counted = false;
    // The pushed handler stands in for the modal loop and answers Accepted.
    ScriptedDialogs::instance().pushModal([&](QDialog*) {
        counted = !form->caja(1)->isEmpty();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(host->commands().run(QStringLiteral("VerHistogramas1")));
    EXPECT_TRUE(counted);
    EXPECT_EQ(ScriptedDialogs::instance().shown().back().title, QStringLiteral("Histograma"));
}

} // namespace

namespace {

// The selected photo is a file no thumbnail can be made of (huge, a pipe,
// empty, a frame claiming 40000x40000): the window answers with every box empty.
TEST_F(HistogramWindow, AnOddFileLeavesEveryBoxEmpty)
{
    // The bytes of a well-formed photo, which makeOddFile bends into each odd case.
    testing_support::PhotoRecipe recipe;
    const QByteArray good = testing_support::photoBytes(recipe);
    for (const testing_support::OddFileCase& c : testing_support::oddFileCases()) {
        if (testing_support::decodesDamaged(c.kind))
            continue; // pictures with a damaged part show what they hold
        SCOPED_TRACE(c.what);
        // Each kind's number goes into the file name, so no case reuses an earlier case's file.
        const QString path = dir.filePath(QStringLiteral("odd-%1.jpg").arg(int(c.kind)));
        ASSERT_TRUE(makeOddFile(path, c.kind, good));
        host->photos = {path};
        host->selected = 0;
        // No thumbnail is given, so the fake must decode the odd file itself.
        host->thumbnails.clear();
        form->FormShow(); // on the interface thread, as the program does: a pipe must not hold it
        for (int box = 1; box <= 7; ++box)
            EXPECT_TRUE(form->caja(box)->isEmpty()) << box;
    }
}

} // namespace
