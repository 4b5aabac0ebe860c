#pragma once
// A map in a window: the place where a map page is shown and driven. The
// browser itself is made when the first page is shown (the engine takes a
// while to start). A page is a file of the temporary folder written by the
// page writers; the view loads it through the program's scheme, runs calls
// of the page's own functions, and reports what the user clicked: the
// page's hidden inputs ("LatValue", "LngValue", "idx_imagen"), pushed
// together after every click, only while that page is the one on view.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QWebChannel;
class QWebEngineView;

namespace maps {

class MapPage;

// What the page's script may call in the program.
class MapBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void inputs(const QString& page, const QString& lat, const QString& lng, const QString& idx);
    Q_INVOKABLE void painted(const QString& page);
    Q_INVOKABLE void failed(const QString& page, const QString& message);

signals:
    void inputsArrived(int page, const QString& lat, const QString& lng, const QString& idx);
    void paintedArrived(int page);
    void failedArrived(int page, const QString& message);
};

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // Shows the temporary folder's page file (again, from the file as it is now).
    void showPage(const QString& fileName);
    // Runs a call of the page's functions. While a page loads the call waits
    // for it; with no page nothing happens. Script errors are not reported.
    void runCall(const QString& call);
    // Runs a script and hands its result over (tests and the bench).
    void evaluate(const QString& script, const std::function<void(const QVariant&)>& done);

    bool hasPage() const { return serial_ != 0; }
    bool loading() const { return loading_; }
    // The load number of the page on view (0: none yet).
    int serial() const { return serial_; }
    // Whether the page on view has been painted (tiles and marker pictures).
    bool pagePainted() const { return painted_; }
    QString pageName() const { return pageName_; }
    // The browser, once made.
    QWebEngineView* browser() const { return view_; }

signals:
    // The page's hidden inputs after a click on it (empty texts for inputs it lacks).
    void inputsChanged(const QString& lat, const QString& lng, const QString& idx);
    // The page finished loading (ok false: it could not be loaded).
    void loaded(bool ok);
    // The page's tiles and marker pictures have been drawn.
    void painted();

private:
    void ensureBrowser();
    void loadingChanged(int serial, bool finished, bool ok);

    QWebEngineView* view_ = nullptr;
    MapPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    MapBridge* bridge_ = nullptr;
    int serial_ = 0;
    QString pageName_;
    bool loading_ = false;
    bool painted_ = false;
    QStringList waitingCalls_;
};

} // namespace maps
