/*
 * Turns one web request into one response: Handle() lets Route() choose the handler by path and
 * method, then adds the common headers. Pages for logged-in players run through WithSession(),
 * which checks the session and the form token, borrows a pool connection with Lease(), logs the
 * session's player in on it and gives it back with Return() once the page is built. Threads share
 * the session store and the list of idle connections; m_poolMutex guards that list, while a leased
 * connection belongs to one request alone.
 */
#include "WebApp.h"

#include <QFile>
#include <algorithm>

#include "app/Login.h"
#include "app/OpenPool.h"
#include "base/GavError.h"
#include "model/Pool.h"
#include "web/Html.h"
#include "web/WebPrompts.h"

// The pages' style sheet and script live in this library's resources.
static void InitWebResources() {
    // Q_INIT_RESOURCE declares a function of its own, so it must stand outside every namespace;
    // hence this helper is not in the anonymous one below.
    Q_INIT_RESOURCE(web);
}

namespace {

const QString kMethodGet = QStringLiteral("GET");
const QString kMethodPost = QStringLiteral("POST");

}  // namespace

WebResponse ErrorPage(int status, const QString& message) {
    WebResponse r;
    r.status = status;
    r.body = Html::Page(
        QStringLiteral("Error"), {},
        QStringLiteral("<h1>%1</h1><p role=\"alert\">%2</p><p><a href=\"/\">Back</a></p>")
            .arg(status)
            .arg(Html::Escape(message)));
    return r;
}

WebResponse Redirect(const QString& location) {
    WebResponse r;
    // 303 makes the browser fetch the location with GET even after a POST, so a reload does not
    // send the form again.
    r.status = 303;
    r.headers.push_back({"Location", location.toUtf8()});
    r.body = "See " + location.toUtf8();
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

// config has been moved from, so the later members read m_config, which must stay declared before
// them. The count is raised to at least 1: at 0 no password check could ever start, and a
// semaphore may not begin with a negative count.
WebApp::WebApp(WebConfig config)
    : m_config(std::move(config)),
      m_sessions(m_config.sessionIdle),
      m_passwordChecks(std::max(1, m_config.passwordChecks)) {
    static const bool registered = (InitWebResources(), true);
    Q_UNUSED(registered);
}

WebApp::~WebApp() = default;

void WebApp::AddSecurityHeaders(WebResponse& response) {
    // frame-ancestors does not fall back to default-src and has to be named.
    response.headers.push_back(
        {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"});
    response.headers.push_back({"X-Content-Type-Options", "nosniff"});
    response.headers.push_back({"Referrer-Policy", "no-referrer"});
    // A response that has set its own caching, as Static() and Helmet() do, keeps it; the others
    // must not be stored.
    if (response.Header("Cache-Control").isEmpty())
        response.headers.push_back({"Cache-Control", "no-store"});
}

WebResponse WebApp::Handle(const WebRequest& request) {
    WebResponse response = Route(request);
    AddSecurityHeaders(response);
    return response;
}

WebResponse WebApp::Route(const WebRequest& request) {
    const QString& path = request.path;
    const bool get = request.method == kMethodGet;
    const bool post = request.method == kMethodPost;
    // The method is checked before the handler and so before the session: a wrong method gets 405
    // even without a login.
    const auto only = [&](bool allowed, auto&& handler) -> WebResponse {
        if (!allowed) {
            WebResponse r = ErrorPage(405, QStringLiteral("This address does not take that."));
            r.headers.push_back({"Allow", get || post ? "GET, POST" : "GET"});
            return r;
        }
        return handler();
    };
    if (path.startsWith(QLatin1String("/static/")))
        return only(get, [&] { return Static(request); });
    if (path == QLatin1String("/favicon.ico"))
        return only(get, [] {
            WebResponse r;
            r.status = 204;  // no icon, and no error in the browser's log for it
            r.contentType = "image/x-icon";
            return r;
        });
    if (path == QLatin1String("/"))
        return only(get, [&] {
            return Redirect(m_sessions.Find(request.Cookie(kSessionCookie))
                                ? QStringLiteral("/sheet")
                                : QStringLiteral("/login"));
        });
    if (path == QLatin1String("/login"))
        return only(get || post, [&] { return post ? LoginPost(request) : LoginGet(request); });
    if (path == QLatin1String("/logout"))
        return only(post, [&] { return Logout(request); });
    if (path == QLatin1String("/sheet"))
        return only(get || post, [&] {
            return WithSession(request, [this](Context& c) { return SheetPage(c); });
        });
    const auto view = [&](auto page) {
        return only(get, [&] { return WithSession(request, page); });
    };
    if (path == QLatin1String("/rank"))
        return view([this](Context& c) { return RankPage(c, false); });
    if (path == QLatin1String("/yearrank"))
        return view([this](Context& c) { return RankPage(c, true); });
    if (path == QLatin1String("/standings"))
        return view([this](Context& c) { return StandingsPage(c); });
    if (path == QLatin1String("/winners"))
        return view([this](Context& c) { return WinnersPage(c); });
    if (path == QLatin1String("/allpicks"))
        return view([this](Context& c) { return AllPicksPage(c); });
    if (path == QLatin1String("/results"))
        return view([this](Context& c) { return ResultsPage(c); });
    if (path == QLatin1String("/reports"))
        return view([this](Context& c) { return ReportsPage(c); });
    if (path == QLatin1String("/report"))
        return view([this](Context& c) { return ReportDownload(c); });
    if (path.startsWith(QLatin1String("/helmets/")))
        return only(get, [&] { return Helmet(request); });
    if (path == QLatin1String("/manager/lock"))
        return only(get || post, [&] {
            return WithSession(request, [this](Context& c) { return LockPage(c); });
        });
    const auto manage = [&](auto page) {
        return only(get || post, [&] { return WithSession(request, page); });
    };
    if (path == QLatin1String("/manager/spreads"))
        return manage([this](Context& c) { return SpreadsPage(c); });
    if (path == QLatin1String("/manager/correct"))
        return manage([this](Context& c) { return CorrectPage(c); });
    if (path == QLatin1String("/manager/unlock"))
        return manage([this](Context& c) { return UnlockPage(c); });
    if (path == QLatin1String("/manager/player"))
        return manage([this](Context& c) { return PlayerAddPage(c); });
    if (path == QLatin1String("/manager/password"))
        return manage([this](Context& c) { return PasswordPage(c); });
    return ErrorPage(404, QStringLiteral("There is no such page."));
}

// The body stands in this file, so the template can only be used from here; Route() passes the
// pages in.
template <typename F>
WebResponse WebApp::WithSession(const WebRequest& request, F&& handler) {
    const auto session = m_sessions.Find(request.Cookie(kSessionCookie));
    if (!session) {
        if (request.method == kMethodGet)
            return Redirect(QStringLiteral("/login"));
        return ErrorPage(401, QStringLiteral("Please log in again."));
    }
    if (request.method != kMethodGet &&
        !Sessions::SameToken(request.Param(QStringLiteral("csrf")), session->csrf))
        return ErrorPage(403, QStringLiteral("This form has expired. Please load the page again."));
    // Must exist before Lease(): the errors of opening and loading end up in its notices, which
    // make the text of the 503 page.
    WebPrompts prompts;
    PoolPtr pool = Lease();
    if (!pool) {
        QString why;
        for (const auto& n : prompts.Notices())
            why += n.text + QLatin1Char(' ');
        return ErrorPage(503, QStringLiteral("The pool cannot be opened. ") + why.trimmed());
    }
    // The connection itself is still good and goes back to the list, while the session ends, so
    // that its cookie does not lead here again.
    if (!ResumeLogin(*pool, session->playerId)) {
        Return(std::move(pool));
        m_sessions.End(session->id);
        return Redirect(QStringLiteral("/login"));
    }
    Context c{request, *session, *pool, prompts};
    WebResponse response = handler(c);
    // Not before the handler is through, as it works on *pool; after Return() another thread may
    // take the connection.
    Return(std::move(pool));
    return response;
}

WebApp::PoolPtr WebApp::Lease() {
    PoolPtr pool;
    {
        // The lock covers just the list: opening and loading, the slow part, run outside it, so
        // requests do not wait for each other there.
        const std::lock_guard lock(m_poolMutex);
        if (!m_idle.empty()) {
            pool = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    if (pool) {
        // The records again as the database holds them now: other copies change them.
        pool->Player.reset();
        pool->PlayerList.RemoveAll();
        pool->WeekList.RemoveAll();
        pool->TeamList.RemoveAll();
        pool->YearWinnerList.RemoveAll();
    } else {
        pool = std::make_unique<Pool>();
        if (!OpenPoolDatabase(pool->Database, m_config.where))
            return nullptr;
        pool->Folder = m_config.where.folder;
    }
    if (!ShownOnError([&] { pool->Load(ShowError); }))
        return nullptr;  // a connection that failed is not kept
    return pool;
}

void WebApp::Return(PoolPtr pool) {
    const std::lock_guard lock(m_poolMutex);
    // The list has no limit of its own: a new connection is opened only when none is idle, so it
    // grows to the highest number of requests served at once.
    m_idle.push_back(std::move(pool));
}

QByteArray WebApp::Cookie(const WebRequest& request, const QString& name, const QString& value,
                          int maxAgeSeconds) const {
    QByteArray c = name.toLatin1() + '=' + value.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict";
    // -1, the default, leaves Max-Age out and the cookie ends with the browser; 0 makes the
    // browser drop it at once, as Logout() wants: "gav_session=; Path=/; HttpOnly;
    // SameSite=Strict; Max-Age=0".
    if (maxAgeSeconds >= 0)
        c += "; Max-Age=" + QByteArray::number(maxAgeSeconds);
    if (m_config.https || request.https)
        c += "; Secure";
    return c;
}

WebResponse WebApp::Logout(const WebRequest& request) {
    const auto session = m_sessions.Find(request.Cookie(kSessionCookie));
    // Route() calls this without WithSession(), so the token is checked here. Without a session
    // there is nothing to end, and the cookie is still cleared.
    if (session) {
        if (!Sessions::SameToken(request.Param(QStringLiteral("csrf")), session->csrf))
            return ErrorPage(403,
                             QStringLiteral("This form has expired. Please load the page again."));
        m_sessions.End(session->id);
    }
    WebResponse r = Redirect(QStringLiteral("/login"));
    r.headers.push_back({"Set-Cookie", Cookie(request, kSessionCookie, {}, 0)});
    return r;
}

WebResponse WebApp::Static(const WebRequest& request) {
    // sizeof counts the closing null, so 9 - 1 = 8 characters are cut: "/static/gav.js" gives
    // "gav.js".
    const QString name = request.path.mid(int(sizeof("/static/")) - 1);
    static const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("style.css"), "text/css; charset=utf-8"},
        {QStringLiteral("gav.js"), "text/javascript; charset=utf-8"},
    };
    for (const auto& [file, type] : files) {
        if (file != name)
            continue;
        QFile f(QStringLiteral(":/web/") + file);
        if (!f.open(QIODevice::ReadOnly))
            break;
        WebResponse r;
        r.contentType = type;
        r.body = f.readAll();
        r.headers.push_back({"Cache-Control", "max-age=3600"});
        return r;
    }
    return ErrorPage(404, QStringLiteral("There is no such file."));
}
