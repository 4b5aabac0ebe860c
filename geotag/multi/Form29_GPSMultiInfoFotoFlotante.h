#pragma once
// The floating preview of the multi-photo map: a small window over the
// map's right edge with the photo, its name, its position (decimal and
// degrees-minutes-seconds) and its IPTC title and caption. A click on the
// photo opens it in the review window.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui { class TForm29; }
class ToolHost;

class TForm29 : public QDialog {
    Q_OBJECT
public:
    explicit TForm29(ToolHost& host, QWidget* parent = nullptr);
    ~TForm29() override;

    std::unique_ptr<Ui::TForm29> ui;

    // Fills the preview with this photo.
    void Llena(const QString& photo);
    // Shows the preview over the map window's right edge.
    void Muestra(QWidget* mapWindow);
    QString Foto() const { return foto_; }

    void FormShow();
    void FormClose();
    void ImageEnView1Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolHost& host_;
    QString foto_;
    QPointer<QWidget> ventanaMapa_;
};

extern TForm29* Form29;
