#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the program's network
// exchanges: it records every request and answers from a table of scripted
// replies (status, headers, body; delays, slow or silent replies, a length
// that lies, a body without a length). It runs on the test's own event loop,
// so a test waits for it with waitUntil.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

struct HttpRequest {
    QByteArray method;
    QByteArray path; // as sent: "/qxphp/QX64_Version.php"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // A header's value (name in any letter case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The parts of a multipart/form-data body, in the order sent: (name, value).
    QList<QPair<QString, QString>> formFields() const;
};

struct HttpReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers (Set-Cookie, Location...)
    enum class Length {
        Exact, // Content-Length: the body's size
        None,  // no Content-Length; the connection is closed after the body
        Lying, // Content-Length: the body's size + 1000, then the connection is closed
    };
    Length length = Length::Exact;
    int delayMs = 0;       // before anything is sent
    bool silent = false;   // never answers (the connection stays open)
    int chunkBytes = 0;    // > 0: the body goes out in pieces of this size...
    int chunkDelayMs = 0;  // ...this far apart
};

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    bool listening() const;
    // "http://127.0.0.1:<port>/"
    QUrl url() const;
    // The reply for a path (without query); unknown paths get 404.
    void route(const QByteArray& path, const HttpReply& reply);
    const std::vector<HttpRequest>& requests() const { return requests_; }
    QList<QByteArray> paths() const;
    // Replies still being sent (slow, delayed).
    int busy() const { return busy_; }

private:
    struct Connection;
    void onNewConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpReply& reply);
    void sendBody(QTcpSocket* socket, const QByteArray& body, qsizetype from, const HttpReply& reply);

    QTcpServer* server_;
    QHash<QByteArray, HttpReply> routes_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::vector<HttpRequest> requests_;
    int busy_ = 0;
};

} // namespace testing_support
