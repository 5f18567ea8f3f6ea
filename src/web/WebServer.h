#pragma once

#include <QString>
#include <memory>
#include <thread>

class WebApp;
namespace httplib {
class Server;
}

// The HTTP(S) server in front of a WebApp: it accepts connections on its own thread and hands
// each request to one of its workers, which runs the WebApp's handler (the password checks of
// the login among them). Requests, headers and idle connections are limited.
class WebServer {
  public:
    struct Limits {
        size_t maxBody = 64 * 1024;  // bytes of a request body (413 beyond)
        int maxHeaders = 64;         // header lines of a request (431 beyond)
        int idleSeconds = 5;         // a kept-alive connection without a request is closed
        int readSeconds = 10;        // the longest wait for the rest of a request
        // Connections served at once: a kept-alive connection holds its worker until it has
        // been idle for idleSeconds.
        int workers = 32;
    };

    // Plain HTTP when certFile and keyFile are empty, HTTPS otherwise.
    WebServer(WebApp& app, Limits limits, const QString& certFile = {},
              const QString& keyFile = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // False when the certificate or key cannot be used.
    bool Valid() const;
    // Binds address:port (port 0: any free port); false when that fails.
    bool Bind(const QString& address, int port);
    int Port() const { return m_port; }
    // Serves until Stop; blocks.
    bool Run();
    // Serves on a thread of its own.
    void Start();
    void Stop();

  private:
    void Install();

    WebApp& m_app;
    Limits m_limits;
    bool m_https = false;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};
