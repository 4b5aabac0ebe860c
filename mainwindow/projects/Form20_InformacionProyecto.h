#pragma once
// The project notes window: created at start-up and never shown. A rich-text
// editor whose text would be stored with the project.
#include <QDialog>

#include <memory>

namespace Ui { class TForm20; }
class QMenuBar;

class TForm20 : public QDialog {
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);
    ~TForm20() override;

    std::unique_ptr<Ui::TForm20> ui;
    QMenuBar* MainMenu1 = nullptr; // editing, style and alignment of the text

    // The statement that stores the notes in the working catalogue.
    static QString Sentencia(const QString& texto);
    // Applies a font chosen in the font dialog to the selected text.
    void SelectFont1Click();
    // Stores the notes (the catalogue has no table for them: the store fails and says so).
    void Button1Click();
};

extern TForm20* Form20;
