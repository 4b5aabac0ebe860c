#pragma once
// The options window: the screen colours of the seven colour labels and the
// interface language. The colours live in the settings store (the main
// window's); this window shows them beside its swatches (Label1..Label7 read
// "#rrggbb"), lets the user pick new ones, which the store holds at once, and
// saves them with Accept; closed without Accept it puts the saved ones back.
// The other windows paint their own swatches when the store's colours are
// loaded or saved.
#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui { class TForm2; }
class QLabel;
class SettingsStore;
struct DbResult;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // Loads the colours (the main window's swatches follow): create it after
    // Form1, whose settings store it works on (without Form1 it keeps a store of its own).
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    std::unique_ptr<Ui::TForm2> ui;

    // The store whose label colours this window shows and edits.
    SettingsStore& settings() const { return *store_; }

    // Loads the colours into the store and shows them on this window's labels and swatches.
    void Actualiza_Colores();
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

    // Closed: without Accept (Escape, the close button) the picked colours go
    // and the saved ones come back everywhere.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* storeLabel(int n) const;
    QLabel* storeImage(int n) const;
    // Swatch n was clicked: pick a colour for COLORn.
    void ImageClick(int n);
    // Shows the store's colours on this window's labels and swatches.
    void muestraColores();
    // Label n's background in its colour, once a colour has been picked for it.
    void pintaFondo(int n, const QColor& color);
    // Shows every window in the active language.
    bool Aplica_Traduccion();
    // A failed language write shows the language error.
    void informaIdioma(const DbResult& result);

    std::unique_ptr<SettingsStore> ownStore_;
    SettingsStore* store_ = nullptr;
};

extern TForm2* Form2;
