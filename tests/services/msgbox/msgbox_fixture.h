#pragma once
// The message box as the program has it: one Form6, translated buttons, and the
// scripted dialog and sound doubles of the test main.
#include "services/msgbox/Form6_MsgBox.h"
#include "tests/services/traductor_config.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_Form6_MsgBox.h"

#include <QLabel>
#include <QPushButton>

class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        traductor_test::installConfig();
        Form6 = new TForm6;
        dialogs().clear();
        testing_support::RecordingSound::instance().played.clear();
    }
    void TearDown() override
    {
        delete Form6;
        Form6 = nullptr;
    }

    static testing_support::ScriptedDialogs& dialogs() { return testing_support::ScriptedDialogs::instance(); }
    static QStringList& played() { return testing_support::RecordingSound::instance().played; }
    static TForm6* box(QDialog* d) { return static_cast<TForm6*>(d); }

    // Answers the next message box by pressing one of its buttons.
    static void pushClick(QPushButton* Ui::TForm6::*button)
    {
        dialogs().pushModal([button](QDialog* d) {
            (box(d)->ui.get()->*button)->click();
            return d->result();
        });
    }
    // Closes the next message box by its window's close button.
    static void pushCloseWindow()
    {
        dialogs().pushModal([](QDialog* d) {
            d->reject();
            return d->result();
        });
    }
};
