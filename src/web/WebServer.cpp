/*
 * Puts an httplib server in front of a WebApp. The constructor picks HTTP or HTTPS and installs
 * the limits and handlers; Bind then has to succeed before Run or Start, as both listen on the
 * socket it bound. A worker turns each routed request into a WebRequest, calls WebApp::Handle and
 * copies the WebResponse into httplib's answer. Refusals made outside Handle get an error page
 * passed through AddSecurityHeaders.
 */
#include "WebServer.h"

#include <httplib.h>

#include <QByteArray>

#include "web/WebApp.h"

namespace {

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Each part is cut at its first equals sign, so a value may hold more of them: "a=1; b=x=y; a=2"
// gives a=1 and b=x=y. The first cookie of a name wins; a part without an equals sign, or starting
// with one, is skipped.
QHash<QString, QString> ParseCookies(const std::string& header) {
    QHash<QString, QString> cookies;
    for (const QString& part : Text(header).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = static_cast<int>(part.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        const QString name = part.left(eq).trimmed();
        if (!cookies.contains(name))
            cookies.insert(name, part.mid(eq + 1).trimmed());
    }
    return cookies;
}

}  // namespace

WebServer::WebServer(WebApp& app, Limits limits, const QString& certFile, const QString& keyFile)
    : m_app(app), m_limits(limits) {
    // One path alone chooses HTTPS, so a forgotten key or certificate shows up in Valid() instead
    // of falling back to plain HTTP. m_https has to be set before Install, which copies it into
    // the handler.
    if (!certFile.isEmpty() || !keyFile.isEmpty()) {
        m_https = true;
        m_server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                        keyFile.toLocal8Bit().constData());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    Install();
}

WebServer::~WebServer() {
    Stop();
}

bool WebServer::Valid() const {
    return m_server->is_valid();
}

void WebServer::Install() {
    httplib::Server& s = *m_server;
    const int workers = std::max(1, m_limits.workers);
    s.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    s.set_payload_max_length(m_limits.maxBody);
    s.set_keep_alive_timeout(m_limits.idleSeconds);
    s.set_keep_alive_max_count(100);
    s.set_read_timeout(m_limits.readSeconds);
    s.set_write_timeout(m_limits.readSeconds);
    const size_t maxHeaders = static_cast<size_t>(m_limits.maxHeaders);
    // Exactly maxHeaders headers still pass: with the default of 64, the 65th brings the 431,
    // before any route is tried.
    s.set_pre_routing_handler([maxHeaders](const httplib::Request& req, httplib::Response& res) {
        if (req.headers.size() <= maxHeaders)
            return httplib::Server::HandlerResponse::Unhandled;
        WebResponse r = ErrorPage(431, QStringLiteral("The request has too many headers."));
        WebApp::AddSecurityHeaders(r);
        res.status = r.status;
        for (const auto& [name, value] : r.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(r.body.toStdString(), r.contentType.toStdString());
        return httplib::Server::HandlerResponse::Handled;
    });
    const bool https = m_https;
    WebApp* app = &m_app;
    const auto handle = [app, https](const httplib::Request& req, httplib::Response& res) {
        WebRequest r;
        r.method = Text(req.method);
        r.path = Text(req.path);
        for (const auto& [name, value] : req.params)
            r.params[Text(name)].push_back(Text(value));
        r.cookies = ParseCookies(req.get_header_value("Cookie"));
        r.remoteAddress = Text(req.remote_addr);
        r.https = https;
        WebResponse w;
        try {
            w = app->Handle(r);
        } catch (const std::exception& e) {
            w = ErrorPage(500, QStringLiteral("The request failed: %1").arg(e.what()));
            WebApp::AddSecurityHeaders(w);
        }
        res.status = w.status;
        for (const auto& [name, value] : w.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(w.body.toStdString(), w.contentType.toStdString());
    };
    s.Get(".*", handle);
    s.Post(".*", handle);
    s.Put(".*", handle);
    s.Delete(".*", handle);
    s.Patch(".*", handle);
    s.Options(".*", handle);
    // httplib calls this for answers with an error status, the WebApp's own among them. A body
    // already there is kept; bare refusals such as a 413 get a page.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        WebResponse r = ErrorPage(res.status, QStringLiteral("The request was refused."));
        WebApp::AddSecurityHeaders(r);
        for (const auto& [name, value] : r.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(r.body.toStdString(), r.contentType.toStdString());
    });
}

bool WebServer::Bind(const QString& address, int port) {
    const std::string host = address.toStdString();
    if (port == 0) {
        m_port = m_server->bind_to_any_port(host);
        return m_port > 0;
    }
    if (!m_server->bind_to_port(host, port))
        return false;
    m_port = port;
    return true;
}

bool WebServer::Run() {
    return m_server->listen_after_bind();
}

void WebServer::Start() {
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

// The join can finish only once stop() has made listen_after_bind return. After Run, or a second
// time from the destructor, there is no thread to join.
void WebServer::Stop() {
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}
