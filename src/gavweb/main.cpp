// gavweb: the pool in a browser. Serves one pool (a pool file or a pool on a server) to the
// players over HTTP, or HTTPS with --cert and --key.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <memory>

#include "app/PoolLocation.h"
#include "web/WebApp.h"
#include "web/WebServer.h"

#ifdef GAV_PDF_REPORTS
#include <QGuiApplication>

#include "reports/QtPrinter.h"
#endif

namespace {

// Gives back 1, the failure exit code, so that main can report a problem and leave in one return
// statement.
int Fail(const QString& message) {
    std::fprintf(stderr, "gavweb: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef GAV_PDF_REPORTS
    // PDF reports are drawn with Qt's fonts and painter, as gavctl draws them, which need a GUI
    // application; gavweb shows no window, so it runs on the offscreen platform unless told
    // otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object comes before the parser, because process() below reads the arguments
    // from it, and it lives until main returns.
    const auto app = std::make_unique<QGuiApplication>(argc, argv);
#else
    const auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("gavweb"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("GAV 96 in the browser: serves one pool."));
    parser.addHelpOption();
    const QCommandLineOption pool(QStringLiteral("pool"), QStringLiteral("The pool folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The pool's PostgreSQL connection string."),
                                    QStringLiteral("CONNINFO"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Where to listen (default 127.0.0.1:8096)."),
                                    QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:8096"));
    const QCommandLineOption cert(QStringLiteral("cert"),
                                  QStringLiteral("The certificate for HTTPS (PEM)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("The certificate's private key (PEM)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption workers(QStringLiteral("workers"),
                                     QStringLiteral("Connections served at once (default 32)."),
                                     QStringLiteral("N"), QStringLiteral("32"));
    parser.addOptions({pool, server, listen, cert, key, workers});
    // Prints the help or an unknown-option error and exits by itself, so the code below sees only
    // known options.
    parser.process(*app);

    // Both or neither: further down, cert alone decides whether the pool is announced as https.
    if (parser.isSet(cert) != parser.isSet(key))
        return Fail(QStringLiteral("--cert and --key go together."));
    const QString where = parser.value(listen);
    // The last colon splits host from port, since an IPv6 address has colons of its own:
    // "[::1]:8096" gives the port 8096 and the host "[::1]". With no colon, or with nothing before
    // it, portOk stays false and the value is refused below.
    const int colon = static_cast<int>(where.lastIndexOf(QLatin1Char(':')));
    bool portOk = false;
    const int port = colon > 0 ? where.mid(colon + 1).toInt(&portOk) : 0;
    QString host = colon > 0 ? where.left(colon) : QString();
    // QHostAddress takes an IPv6 address without brackets, so "[::1]" becomes "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    // QHostAddress parses numeric addresses and looks up no names, so "localhost:8096" is refused
    // here too.
    if (!portOk || port < 1 || port > 65535 || address.isNull())
        return Fail(QStringLiteral("--listen takes ADDRESS:PORT, e.g. 127.0.0.1:8096."));
    bool workersOk = false;
    // Text that is not a number leaves workersOk false; 0 and 257 fail the range test.
    const int workerCount = parser.value(workers).toInt(&workersOk);
    if (!workersOk || workerCount < 1 || workerCount > 256)
        return Fail(QStringLiteral("--workers takes a number from 1 to 256."));

    WebConfig config;
    config.where = ChoosePoolLocation(parser.value(server), parser.value(pool));
    config.https = parser.isSet(cert);
#ifdef GAV_PDF_REPORTS
    config.pdfPrinters = MakeQtPrinter;
#endif
    WebApp web(config);
    WebServer::Limits limits;
    limits.workers = workerCount;
    // Without --cert and --key both values are empty. The server is declared after web and so is
    // destroyed before it.
    WebServer http(web, limits, parser.value(cert), parser.value(key));
    if (!http.Valid())
        return Fail(QStringLiteral("the certificate or its key cannot be used."));
    // Only a warning: start-up goes on. A loopback address is exempt because its traffic stays on
    // this machine.
    if (!config.https && !address.isLoopback())
        std::fprintf(stderr,
                     "gavweb: warning: listening on %s without --cert/--key: passwords travel "
                     "in clear over the network.\n",
                     qPrintable(host));
    // Binding comes before the address is printed, so the line below appears only once the port is
    // held.
    if (!http.Bind(host, port))
        return Fail(QStringLiteral("cannot listen on %1.").arg(where));
    // An IPv6 host gets its brackets back, as a URL needs them to tell address from port: "::1" is
    // shown as "[::1]".
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    std::printf("GAV 96 serves %s at %s://%s:%d/\n", qPrintable(config.where.Describe()),
                config.https ? "https" : "http", qPrintable(shownHost), port);
    // Output to a pipe or file is buffered, so without the flush the line could stay unseen while
    // the server runs.
    std::fflush(stdout);
    return http.Run() ? 0 : 1;
}
