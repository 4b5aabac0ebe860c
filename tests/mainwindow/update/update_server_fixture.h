#pragma once
// A loopback update server that the program's update exchange is pointed at
// (ORVINTA_UPDATE_URL), with short time-outs, and the machine online.
#include "mainwindow/update/DescargaInstalador.h"
#include "mainwindow/update/IndyPHP_Control.h"
#include "services/ProcesosImagen.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace update_testing {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::LoopbackHttpServer;

inline HttpReply replyWith(int status, const QByteArray& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

inline const QByteArray kVersionPath = "/qxphp/QX64_Version.php";
inline const QByteArray kMonitorPath = "/qxphp/QX64_Monitor_Beta.php";

inline constexpr int kShortTimeoutMs = 400;

// While alive: the update exchange goes to `server`, with short time-outs, and
// the machine counts as online while *online holds.
class UpdateServerEnvironment {
public:
    UpdateServerEnvironment(const LoopbackHttpServer& server, const bool* online)
        : savedUrl_(qgetenv("ORVINTA_UPDATE_URL"))
    {
        qputenv("ORVINTA_UPDATE_URL", server.url().toString().toUtf8());
        IndyPHP_Control::SetTiempoLimite(kShortTimeoutMs);
        DescargaInstalador::SetTiempoLimite(kShortTimeoutMs);
        ProcesosImagen::SetConexionSource([online] { return *online; });
    }
    ~UpdateServerEnvironment()
    {
        qputenv("ORVINTA_UPDATE_URL", savedUrl_);
        IndyPHP_Control::SetTiempoLimite(0);
        DescargaInstalador::SetTiempoLimite(0);
        ProcesosImagen::SetConexionSource([] { return false; });
    }
    UpdateServerEnvironment(const UpdateServerEnvironment&) = delete;
    UpdateServerEnvironment& operator=(const UpdateServerEnvironment&) = delete;

private:
    QByteArray savedUrl_;
};

// Requests `server` saw on this path.
inline std::vector<HttpRequest> requestsTo(const LoopbackHttpServer& server, const QByteArray& path)
{
    std::vector<HttpRequest> out;
    for (const HttpRequest& r : server.requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    std::vector<HttpRequest> requestsTo(const QByteArray& path) const { return update_testing::requestsTo(server, path); }

    LoopbackHttpServer server;
    bool online = true;

private:
    UpdateServerEnvironment environment_{server, &online};
};

} // namespace update_testing
