#pragma once
// Where the watermark batch writes: another folder, "WM_" before the name
// beside each photo, or over the photos themselves (after a warning and a
// question). Accept starts the batch of the watermark window it serves; a
// batch that would write new files under names already taken does not start,
// and the message names those files.
#include "services/ToolHost.h"
#include "tools/watermark/WatermarkJob.h"

#include <QDialog>

#include <memory>

namespace Ui { class TForm18; }
class TForm17;

class TForm18 : public QDialog {
    Q_OBJECT
public:
    explicit TForm18(ToolHost& host, QWidget* parent = nullptr);
    ~TForm18() override;

    std::unique_ptr<Ui::TForm18> ui;
    // The watermark window whose batch Accept starts (set before showing).
    TForm17* Marca = nullptr;

    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void Button2Click();
    void Button1Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enableChoice();
    // Every name the batch would write in `mode`, looked at before anything
    // is written: when some are taken, the error (18, `key`) with their names
    // is shown and true returned.
    bool nombresOcupados(watermark::OutputMode mode, const QString& folder, const QString& key);

    ToolHost& host_;
};

extern TForm18* Form18;
