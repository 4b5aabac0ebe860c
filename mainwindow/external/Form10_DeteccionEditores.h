#pragma once
// The editors window: created at start-up and never shown. It would list the
// desktop's applications, say whether Photoshop or GIMP is among them, and let
// the user pick an editor's program by hand.
#include <QDialog>

#include <memory>

namespace Ui { class TForm10; }

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    std::unique_ptr<Ui::TForm10> ui;

    // Fills ListBox2 from the desktop's entries; false when they could not all be read.
    bool EnumInstalledSoftware();
    void FormShow();
    // Picks an editor's program into Edit1.
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TForm10* Form10;
