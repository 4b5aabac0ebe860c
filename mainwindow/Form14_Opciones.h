#pragma once
// The options window: the screen colours of the seven colour labels and the
// interface language. It is also the program's colour store: the captions of
// Label1..Label7 hold the colours of COLOR1..COLOR7 as "#rrggbb", and every
// window that paints a colour label reads them there.
#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui { class TForm2; }
class QLabel;

// "NEGRO" (no label) has a fixed screen colour on the main window's swatch and filter box.
inline const QColor kColorNegro(0x4E, 0x4E, 0x4E);

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Loads the store and paints the main window's swatches: create it after Form1.
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    std::unique_ptr<Ui::TForm2> ui;

    // ---- Colour store ----
    // Caption of Label n (1..7): the colour of COLORn as text; empty for any other n.
    QString Hex_Etiqueta(int n) const;
    // Screen colour of COLORn (1..7); black for a caption that is no colour or any other n.
    QColor Color_Etiqueta(int n) const;
    // Screen colour of a label code "COLOR1".."COLOR7"; nothing for "NEGRO" or any other text.
    std::optional<QColor> Color_Codigo(const QString& code) const;

    // Loads the store from the settings database and paints this window's swatches.
    void Actualiza_Colores();
    // Paints the main and review windows' swatches from the store and rebuilds the
    // main window's colour filter box.
    void Establece_Colores();
    // Fills the language list in table order; false after a database error (already reported).
    bool Lista_Idiomas_ComboBox();

    // ---- Events ----
    void FormCreate();
    void FormShow();
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void Image7Click();
    void Button1Click();
    // The user picked an entry of the language list.
    void ComboBox1Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* storeLabel(int n) const;
    QLabel* storeImage(int n) const;
    QString configPath() const;
    // Swatch n was clicked: pick a colour for COLORn.
    void ImageClick(int n);
    // Paints the review window's swatches from the store.
    void Pinta_Muestras_Form3();
    // Shows every window in the active language.
    bool Aplica_Traduccion();
    // Runs one statement on the settings database; a failure shows the language error.
    void ejecutaIdioma(const QString& statement);

    // The colour dialog opens on the colour last chosen in it.
    QColor ultimoColorElegido_ = QColor(0, 0, 0);
};

extern TForm2* Form2;
