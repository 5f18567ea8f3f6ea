// The login page: the player list and the password, with the login window's rules and messages.
#include "app/Login.h"
#include "model/Pool.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

// The status region is written even without a message; only the paragraph inside it is left out.
QString NoticesHtml(const QString& message) {
    return QStringLiteral("<div id=\"notices\" role=\"status\" aria-live=\"polite\">%1</div>")
        .arg(message.isEmpty()
                 ? QString()
                 : QStringLiteral("<p class=\"notice error\">%1</p>").arg(Html::Escape(message)));
}

}  // namespace

// Also the answer to a refused login: LoginPost calls it with the message, the status code and the
// player to keep selected.
WebResponse WebApp::LoginGet(const WebRequest& request, const QString& message, int status,
                             qint32 selected) {
    // Must exist before Lease(), because the notices of a failed opening are read from it for the
    // 503 text.
    WebPrompts prompts;
    PoolPtr pool = Lease();
    if (!pool) {
        QString why;
        for (const auto& n : prompts.Notices())
            why += n.text + QLatin1Char(' ');
        return ErrorPage(503, QStringLiteral("The pool cannot be opened. ") + why.trimmed());
    }
    CLogin login(*pool);
    login.LoadPlayerNames();
    Return(std::move(pool));
    // The token of the login form, kept in a cookie of its own until a session starts.
    QString token = request.Cookie(kLoginCookie);
    // RandomToken gives 64 hex characters, so a missing or wrongly sized cookie is replaced. A
    // cookie of the right length is kept, so opening a second login page does not make the form on
    // the first one expire.
    const bool newToken = token.size() != 64;
    if (newToken)
        token = Sessions::RandomToken();

    const QString options =
        PageParts::PlayerOptions(login.PlayerNames(), selected, QStringLiteral("Choose your name"));
    const QString main =
        QStringLiteral(
            "<section class=\"narrow\"><h1>Log in</h1>%1"
            "<form method=\"post\" action=\"/login\" class=\"login\">"
            "<input type=\"hidden\" name=\"token\" value=\"%2\">"
            "<label for=\"player\">Player</label><select id=\"player\" name=\"player\" "
            "autocomplete=\"username\">%3</select>"
            "<label for=\"password\">Password</label><input id=\"password\" name=\"password\" "
            "type=\"password\" maxlength=\"%4\" autocomplete=\"current-password\"%5>"
            "<button type=\"submit\" class=\"primary\">OK</button></form></section>")
            .arg(NoticesHtml(message), Html::Escape(token), options)
            .arg(CLogin::kPasswordLength)
            .arg(message.isEmpty() ? QString() : QStringLiteral(" autofocus"));
    WebResponse r;
    r.status = status;
    r.body = Html::Page(QStringLiteral("Log in"), {}, main);
    if (newToken)
        r.headers.push_back({"Set-Cookie", Cookie(request, kLoginCookie, token)});
    return r;
}

// The steps run from cheap to costly: form token, waiting time, then the password. A try turned
// away by the first two neither reaches the password check nor counts as a miss.
WebResponse WebApp::LoginPost(const WebRequest& request) {
    // SameToken refuses empty values, so a request without the cookie ends here too.
    if (!Sessions::SameToken(request.Param(QStringLiteral("token")), request.Cookie(kLoginCookie)))
        return LoginGet(request, QStringLiteral("This form has expired. Please try again."), 403);
    bool ok = false;
    const qint32 playerId = request.Param(QStringLiteral("player")).toInt(&ok);
    // Anything but a positive number becomes 0, the value of the "Choose your name" option.
    const qint32 chosen = ok && playerId > 0 ? playerId : 0;
    const QString device = request.Cookie(kDeviceCookie);
    const auto wait = m_throttle.Wait(request.remoteAddress, chosen, device);
    if (wait.count() > 0) {
        WebResponse r = LoginGet(
            request,
            QStringLiteral("Too many wrong passwords. Please wait %1 seconds and try again.")
                .arg(wait.count()),
            429, chosen);
        r.headers.push_back({"Retry-After", QByteArray::number(qint64(wait.count()))});
        return r;
    }

    WebPrompts prompts;
    PoolPtr pool = Lease();
    if (!pool)
        return ErrorPage(503, QStringLiteral("The pool cannot be opened."));
    CLogin login(*pool);
    login.RememberPlayer(false);  // the server's settings file is not the players' own
    login.LoadPlayerNames();
    // The password checks run here, on the worker that serves the request.
    m_passwordChecks.acquire();
    // Only the check itself runs between acquire() and release(), so no slot is held while pages
    // are built.
    const Outcome result = login.Ok(chosen, request.Param(QStringLiteral("password")));
    m_passwordChecks.release();
    // The pool goes back before an answer is built, since LoginGet leases one for itself.
    Return(std::move(pool));
    QString message;
    for (const auto& n : prompts.Notices())
        message += n.text + QLatin1Char(' ');
    message = message.trimmed();
    // A refusal for the input answers 400 and is not counted; any other one is recorded as a miss,
    // and the page comes back with the player still selected.
    if (!result) {
        if (result.refusal() == Outcome::Refusal::Input)  // no player chosen
            return LoginGet(request, message, 400, 0);
        m_throttle.Failed(request.remoteAddress, chosen);
        return LoginGet(request, message, 401, chosen);
    }
    // Clears the misses of this address and player, and gives the token that the device cookie
    // carries to later logins.
    const QString knownDevice = m_throttle.Succeeded(request.remoteAddress, chosen);
    const Sessions::Session session = m_sessions.Start(chosen);
    WebResponse r = Redirect(QStringLiteral("/sheet"));
    // Each cookie needs a header of its own. The device cookie gets 365 * 24 * 3600 = 31,536,000
    // seconds, while the login cookie is emptied with a lifetime of 0, as the session now has its
    // own csrf token.
    r.headers.push_back({"Set-Cookie", Cookie(request, kSessionCookie, session.id)});
    r.headers.push_back(
        {"Set-Cookie", Cookie(request, kDeviceCookie, knownDevice, 365 * 24 * 3600)});
    r.headers.push_back({"Set-Cookie", Cookie(request, kLoginCookie, {}, 0)});
    return r;
}
