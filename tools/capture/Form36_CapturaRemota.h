#pragma once
// The tethered-capture dialog: the capture folder (the main window's current
// folder unless the user picks another, which the main window then shows),
// where shots are kept and how they are named; its start button runs qxcam,
// the camera program installed beside this one, with those three choices.
#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui { class TForm36; }
class ToolHost;

class TForm36 : public QDialog {
    Q_OBJECT
public:
    // The libgphoto2 project's list of the cameras qxcam can work with.
    static constexpr const char* kSupportedCamerasUrl = "http://www.gphoto.org/proj/libgphoto2/support.php";

    // Registers the main window's tethered-capture command, "Sesinfotogrfica1".
    explicit TForm36(ToolHost& host, QWidget* parent = nullptr);
    ~TForm36() override;

    std::unique_ptr<Ui::TForm36> ui;

    // The main window's command: the current folder (ending in "/") as capture
    // folder, then the dialog, modal.
    void Sesinfotogrfica1Click();

    // Where qxcam is looked for: this program's own folder.
    QString CarpetaPrograma;
    // The camera program: "qxcam" in that folder.
    QString ProgramaQxcam() const;
    // qxcam's arguments for the dialog's choices: the capture folder,
    // "PC_Solo" or "Camara_PC", and the naming mode (empty when the user typed
    // a text of their own into the naming box).
    QStringList ArgumentosQxcam() const;

    // ---- Events ----
    void FormShow();
    void Button2Click();
    void Button1Click();
    void Label1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolHost& host_;
};

extern TForm36* Form36;
