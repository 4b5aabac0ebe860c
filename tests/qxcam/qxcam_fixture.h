#pragma once
// qxcam's window on the simulated camera: a camera folder (commands,
// fixture.jpg, calls.log, camera.log), a capture folder, and the window made
// with the three arguments. The clock timer is stopped so that the call log
// holds only what a test does; pump() is one round of the layer's timer.
#include "qxcam/Canonsdkcontrol.h"
#include "qxcam/Unit2.h"
#include "qxcam/camera/CameraChoice.h"
#include "qxcam/camera/CameraLayer.h"
#include "tests/support/photo_factory.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Unit2.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qxcam_testing {

// Qt's own message boxes instead of the scripted ones, for tests of how a
// message sits beside the window; the scripted ones come back at the end.
struct RealDialogs {
    RealDialogs() { plat::setDialogHandler(nullptr); }
    ~RealDialogs() { testing_support::installDoubles(); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
};

// The message boxes on screen now.
inline QList<QMessageBox*> visibleMessageBoxes()
{
    QList<QMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            out << box;
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QxcamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        cameraDir = root.path() + QStringLiteral("/camara");
        captureDir = root.path() + QStringLiteral("/Capturas D");
        QDir().mkpath(cameraDir);
        QDir().mkpath(captureDir);
        ASSERT_TRUE(testing_support::makePhoto(cameraDir + QStringLiteral("/fixture.jpg"), {}));
        fixture = readAll(cameraDir + QStringLiteral("/fixture.jpg"));
        ASSERT_FALSE(fixture.isEmpty());
        CanonSDKControl::ResetState();
        dialogs().clear();
    }

    void TearDown() override
    {
        delete Form2;
        Form2 = nullptr;
        cam::setSdk(nullptr);
        CanonSDKControl::ResetState();
    }

    static testing_support::ScriptedDialogs& dialogs() { return testing_support::ScriptedDialogs::instance(); }

    // Lines the simulated camera finds in its commands file when it starts.
    void setUpCamera(const QStringList& lines) { command(lines); }

    // Appends command lines for the simulated camera.
    void command(const QStringList& lines)
    {
        QFile f(cameraDir + QStringLiteral("/commands"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        for (const QString& line : lines)
            f.write(line.toUtf8() + '\n');
    }
    void command(const QString& line) { command(QStringList{line}); }

    // The window with these arguments, after its start-up (probe and connection).
    TForm2& start(const QStringList& arguments)
    {
        std::unique_ptr<cam::CameraSdk> layer = cam::makeCameraLayer(QStringLiteral("sim:") + cameraDir);
        return startOn(std::unique_ptr<cam::CameraLayer>(static_cast<cam::CameraLayer*>(layer.release())), arguments);
    }
    // The same on a layer of the test's own (over a driver that watches the simulated camera).
    TForm2& startOn(std::unique_ptr<cam::CameraLayer> layer, const QStringList& arguments)
    {
        layer_ = layer.get();
        cam::setSdk(std::move(layer));
        Form2 = new TForm2(arguments);
        Form2->Timer_Reloj.stop();
        Form2->FormShow();
        return *Form2;
    }
    TForm2& start(const QString& storage = QStringLiteral("Camara_PC"),
                  const QString& naming = QStringLiteral("FileTime-FileDate-FileName"))
    {
        return start({captureDir + QLatin1Char('/'), storage, naming});
    }

    // One round of the layer's timer: commands are read, events delivered.
    void pump() { layer_->pumpNow(); }

    // The call log, references written "#" so that lines compare whatever numbers they got.
    QStringList calls() const
    {
        static const QRegularExpression ref(QStringLiteral("#\\d+"));
        QStringList lines = QString::fromUtf8(readAll(cameraDir + QStringLiteral("/calls.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& l : lines)
            l.replace(ref, QStringLiteral("#"));
        return lines;
    }
    // Calls made since the log held `from` lines.
    QStringList callsSince(qsizetype from) const { return calls().mid(from); }
    QStringList cameraLog() const
    {
        return QString::fromUtf8(readAll(cameraDir + QStringLiteral("/camera.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The names in the capture folder, hidden ones included.
    QStringList captured() const
    {
        return QDir(captureDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root;
    QString cameraDir;
    QString captureDir;
    QByteArray fixture;
    cam::CameraLayer* layer_ = nullptr;
};

} // namespace qxcam_testing
