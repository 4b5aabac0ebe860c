#pragma once
// The language choice window: shown at the first start (and from a hidden
// menu entry), it lists the languages of the settings database, makes the
// chosen one the active language, marks the first run as done and shows every
// window in that language at once. Its own texts are fixed and bilingual.
#include <QDialog>

#include <memory>

namespace Ui { class TForm16; }
class SettingsStore;

class TForm16 : public QDialog {
    Q_OBJECT
public:
    // Works on the settings database at its usual place, which it never creates.
    explicit TForm16(QWidget* parent = nullptr);
    ~TForm16() override;

    std::unique_ptr<Ui::TForm16> ui;

    // Fills the list with the languages in table order and chooses the
    // second (the first when there is only one); false after a failure
    // (already reported), the list then empty.
    bool Lista_Idiomas_ComboBox();

    // ---- Events ----
    void FormShow();
    // Stores the choice, translates every window and closes. With no entry to
    // choose (the languages could not be read) nothing is stored.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<SettingsStore> store_;
};

extern TForm16* Form16;
