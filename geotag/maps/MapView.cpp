/*
 * Shows map pages in an embedded browser and passes messages both ways. The browser, a MapPage on
 * the engine's profile and a web channel exposing MapBridge are made on the first showPage. Each
 * load gets a fresh serial, and loading events, clicks and paint notices are matched against it so
 * that those from an older page are dropped. Calls made during a load wait until it succeeds.
 */
#include "geotag/maps/MapView.h"

#include "geotag/maps/MapEngine.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "services/SQLiteTraductor.h"

#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace maps {
namespace {
// Shared by all views and only ever increased, so the first serial is 1 and 0 means no page was
// ever shown.
int g_nextSerial = 0;

// What an alert of a page says, as the user reads it: the page's address
// search alerts the geocoder's status, a code ("ZERO_RESULTS") that is said
// in words in the user's language here; any other alert is shown as it is.
QString alertText(const QString& message)
{
    const QString status = message.trimmed();
    if (status == QLatin1String("ZERO_RESULTS"))
        return SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("GeocoderSinResultados"));
    for (const char* failure : {"OVER_QUERY_LIMIT", "REQUEST_DENIED", "INVALID_REQUEST", "UNKNOWN_ERROR", "ERROR"})
        if (status == QLatin1String(failure))
            return SQLiteTraductor::SQLiteTraductor_GetText(26, QStringLiteral("GeocoderFallo"));
    return message;
}

} // namespace

// The page of a map view: its own navigation stays inside the program's
// scheme (a link the user clicks opens in the desktop's browser), and its
// alert boxes go through the program's dialogs.
class MapPage final : public QWebEnginePage {
public:
    explicit MapPage(QObject* parent)
        : QWebEnginePage(MapEngine::instance().profile(), parent)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // The program's pages may load unless the user clicked a link. A clicked main-frame link
        // opens in the desktop's browser only when online and only for http or https; the page
        // itself never follows it.
        if (url.scheme() == QLatin1String("qxmap") && type != NavigationTypeLinkClicked)
            return true;
        if (type == NavigationTypeLinkClicked && isMainFrame && !MapEngine::instance().offline()
            && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            plat::launcher().openUrl(url);
        return false;
    }

    void javaScriptAlert(const QUrl&, const QString& msg) override
    {
        plat::dialogs().messageBox(QWebEngineView::forPage(this), QStringLiteral("Orvinta"), alertText(msg),
                                   plat::MessageIcon::Information, QMessageBox::Ok);
    }

    // Confirm boxes and prompts never reach the user; they read as cancelled.
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        if (level == ErrorMessageLevel)
            MapEngine::instance().recordScriptError(
                QStringLiteral("%1:%2: %3").arg(QUrl(source).path()).arg(line).arg(message));
    }
};

// ---------------------------------------------------------------- bridge

void MapBridge::inputs(const QString& page, const QString& lat, const QString& lng, const QString& idx)
{
    // The page sends its serial as text. Text that is not a number gives 0, which no shown page
    // has.
    emit inputsArrived(page.toInt(), lat, lng, idx);
}

void MapBridge::painted(const QString& page) { emit paintedArrived(page.toInt()); }

void MapBridge::failed(const QString& page, const QString& message)
{
    MapEngine::instance().recordScriptError(QStringLiteral("page %1: %2").arg(page, message));
    emit failedArrived(page.toInt(), message);
}

// ---------------------------------------------------------------- view

MapView::MapView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

MapView::~MapView()
{
    // The page goes before the view that shows it.
    if (view_)
        view_->setPage(nullptr);
    // page_ was made without a parent, so it is freed here.
    delete page_;
}

void MapView::ensureBrowser()
{
    if (view_)
        return;
    view_ = new QWebEngineView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // MapPage asks MapEngine::instance() for its profile, so the engine starts here if nothing
    // started it before.
    page_ = new MapPage(nullptr);
    bridge_ = new MapBridge(this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("orvinta"), bridge_);
    page_->setWebChannel(channel_);
    view_->setPage(page_);
    layout()->addWidget(view_);

    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // The serial is read back from the "p" query item of the loaded address. The start of a
        // load is ignored.
        const int serial = QUrlQuery(info.url()).queryItemValue(QStringLiteral("p")).toInt();
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus: loadingChanged(serial, true, true); break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus: loadingChanged(serial, true, false); break;
        default: break;
        }
    });
    connect(bridge_, &MapBridge::inputsArrived, this,
            [this](int page, const QString& lat, const QString& lng, const QString& idx) {
                // A click on a page that is no longer on view belongs to nothing here.
                if (page == serial_ && !loading_)
                    emit inputsChanged(lat, lng, idx);
            });
    connect(bridge_, &MapBridge::paintedArrived, this, [this](int page) {
        if (page == serial_) {
            painted_ = true;
            emit painted();
        }
    });
}

void MapView::showPage(const QString& fileName)
{
    ensureBrowser();
    // A new serial makes every event still coming from the previous page stale, and that page's
    // waiting calls are dropped.
    serial_ = ++g_nextSerial;
    pageName_ = fileName;
    loading_ = true;
    painted_ = false;
    waitingCalls_.clear();
    page_->load(MapEngine::pageUrl(fileName, serial_));
}

void MapView::loadingChanged(int serial, bool finished, bool ok)
{
    // Events of an older page and a second end of the same load are ignored.
    if (!finished || serial != serial_ || !loading_)
        return;
    loading_ = false;
    // Waiting calls run in the order they were made, and only after a successful load; after a
    // failure they are dropped.
    const QStringList calls = std::exchange(waitingCalls_, {});
    if (ok)
        for (const QString& call : calls)
            page_->runJavaScript(call);
    emit loaded(ok);
}

void MapView::runCall(const QString& call)
{
    // Before any page is shown there is nowhere to run the call, so it is dropped.
    if (!page_ || serial_ == 0)
        return;
    if (loading_) {
        waitingCalls_ << call;
        return;
    }
    page_->runJavaScript(call);
}

void MapView::evaluate(const QString& script, const std::function<void(const QVariant&)>& done)
{
    // Without a browser the callback gets an empty QVariant at once. Otherwise the result arrives
    // later, and unlike runCall nothing waits for a load in progress.
    if (!page_) {
        done(QVariant());
        return;
    }
    page_->runJavaScript(script, [done](const QVariant& result) { done(result); });
}

} // namespace maps
