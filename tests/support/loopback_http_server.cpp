#include "tests/support/loopback_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QPair<QString, QString>> HttpRequest::formFields() const
{
    QList<QPair<QString, QString>> fields;
    const QByteArray type = header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return fields;
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        const QByteArray head = body.mid(pos, headEnd - pos);
        const QByteArray value = body.mid(headEnd + 4, next - headEnd - 4);
        const qsizetype nameAt = head.indexOf("name=\"");
        QString name;
        if (nameAt >= 0) {
            const qsizetype end = head.indexOf('"', nameAt + 6);
            name = QString::fromUtf8(head.mid(nameAt + 6, end - nameAt - 6));
        }
        fields.append({name, QString::fromUtf8(value)});
        pos = next + 2;
    }
    return fields;
}

LoopbackHttpServer::LoopbackHttpServer()
    : server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listening() const { return server_->isListening(); }

QUrl LoopbackHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_->serverPort()));
}

void LoopbackHttpServer::route(const QByteArray& path, const HttpReply& reply) { routes_.insert(path, reply); }

QList<QByteArray> LoopbackHttpServer::paths() const
{
    QList<QByteArray> out;
    for (const HttpRequest& r : requests_)
        out << r.path;
    return out;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        HttpRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return; // the body is still coming
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        requests_.push_back(request);

        QByteArray path = request.path;
        if (const qsizetype q = path.indexOf('?'); q >= 0)
            path.truncate(q);
        HttpReply reply;
        if (routes_.contains(path)) {
            reply = routes_.value(path);
        } else {
            reply.status = 404;
            reply.body = "not found";
        }
        answer(socket, reply);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const HttpReply& reply)
{
    if (reply.silent)
        return;
    ++busy_;
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
        if (!guarded) {
            --busy_;
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.length == HttpReply::Length::Exact)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        else if (reply.length == HttpReply::Length::Lying)
            head += "Content-Length: " + QByteArray::number(reply.body.size() + 1000) + "\r\n";
        if (reply.length != HttpReply::Length::Exact)
            head += "Connection: close\r\n";
        head += "\r\n";
        guarded->write(head);
        sendBody(guarded, reply.body, 0, reply);
    });
}

void LoopbackHttpServer::sendBody(QTcpSocket* socket, const QByteArray& body, qsizetype from, const HttpReply& reply)
{
    const qsizetype size = reply.chunkBytes > 0 ? reply.chunkBytes : body.size();
    socket->write(body.mid(from, size));
    const qsizetype next = from + size;
    if (next < body.size()) {
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(reply.chunkDelayMs, this, [this, guarded, body, next, reply] {
            if (guarded)
                sendBody(guarded, body, next, reply);
            else
                --busy_;
        });
        return;
    }
    --busy_;
    if (reply.length != HttpReply::Length::Exact)
        socket->disconnectFromHost();
}

} // namespace testing_support
