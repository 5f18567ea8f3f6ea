/*
 * Plays the client in the web tests, in memory. Whatever a test sends goes through request(),
 * which hands the app a WebRequest, applies the cookies of the answer and keeps its body as the
 * last page. formFields(), csrf() and press() work on that page, so one with the wanted form has
 * to be fetched first. The answer to a press becomes the last page in turn, which lets a test
 * chain presses as a user clicks on. Redirects are not followed.
 */
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include "web/WebApp.h"

// A browser without a socket: it calls the handlers directly, keeps the cookies they set and
// sends forms back as a browser would.
class WebBrowser {
  public:
    // The app is held by reference and must outlive the browser. Different addresses let one test
    // act as several machines.
    explicit WebBrowser(WebApp& app, QString address = QStringLiteral("192.0.2.10"))
        : m_app(app), m_address(std::move(address)) {}

    // Only a flag passed on to the handlers; nothing is encrypted.
    bool https = false;
    QHash<QString, QString> cookies;

    WebResponse request(const QString& method, const QString& path,
                        const QHash<QString, QStringList>& params = {}) {
        WebRequest r;
        r.method = method;
        r.path = path;
        r.params = params;
        r.cookies = cookies;
        r.remoteAddress = m_address;
        r.https = https;
        WebResponse response = m_app.Handle(r);
        for (const QByteArray& c : response.Headers("Set-Cookie")) {
            const QString text = QString::fromUtf8(c);
            // From "a=b=c; HttpOnly" this takes "a=b=c". The name is then "a" and the value "b=c",
            // since the value runs to the end and may contain further equal signs.
            const QString pair = text.section(QLatin1Char(';'), 0, 0);
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            // An empty value or an age of 0 is how a server deletes a cookie.
            if (value.isEmpty() || text.contains(QLatin1String("Max-Age=0")))
                cookies.remove(name);
            else
                cookies.insert(name, value);
        }
        m_last = QString::fromUtf8(response.body);
        return response;
    }
    WebResponse get(const QString& path, const QHash<QString, QStringList>& params = {}) {
        return request(QStringLiteral("GET"), path, params);
    }
    WebResponse post(const QString& path, const QHash<QString, QStringList>& params = {}) {
        return request(QStringLiteral("POST"), path, params);
    }

    // Logs in through the login page; the response of the form's post.
    WebResponse login(qint32 playerId, const QString& password) {
        get(QStringLiteral("/login"));
        // The page fetched just before sets the login cookie; its value goes back as the form's
        // token.
        return post(QStringLiteral("/login"),
                    {{QStringLiteral("token"), {cookies.value(WebApp::kLoginCookie)}},
                     {QStringLiteral("player"), {QString::number(playerId)}},
                     {QStringLiteral("password"), {password}}});
    }

    const QString& page() const { return m_last; }

    // The fields the form of the last page sends: hidden and text inputs with their values,
    // checked boxes (not the buttons).
    QHash<QString, QStringList> formFields() const {
        QHash<QString, QStringList> fields;
        // Relies on attribute values being escaped, as a bare > inside one would end the match
        // early.
        static const QRegularExpression input(QStringLiteral("<input([^>]*)>"));
        static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
        auto it = input.globalMatch(m_last);
        while (it.hasNext()) {
            const QString attrs = it.next().captured(1);
            QHash<QString, QString> a;
            auto at = attr.globalMatch(attrs);
            while (at.hasNext()) {
                const auto m = at.next();
                a.insert(m.captured(1), Unescape(m.captured(2)));
            }
            // Browsers leave out inputs that are disabled or have no name.
            if (!a.contains(QStringLiteral("name")) || attrs.contains(QLatin1String(" disabled")))
                continue;
            const QString type = a.value(QStringLiteral("type"));
            if ((type == QLatin1String("checkbox") || type == QLatin1String("radio")) &&
                !attrs.contains(QLatin1String(" checked")))
                continue;
            // Appends, so inputs sharing a name all keep their values.
            fields[a.value(QStringLiteral("name"))] << a.value(QStringLiteral("value"));
        }
        return fields;
    }
    // Posts the form formId (the pick sheet's by default) of the last page with the button
    // action=value pressed; edits change fields first.
    WebResponse press(const QString& action, const QHash<QString, QString>& edits = {},
                      const QString& formId = QStringLiteral("sheet")) {
        // Expects the attributes in exactly this order. Without a match the target below is empty.
        const QRegularExpression form(
            QStringLiteral("<form method=\"post\" action=\"([^\"]*)\" id=\"%1\"").arg(formId));
        const auto m = form.match(m_last);
        // formId selects the address only; the fields come from the inputs of the whole page.
        QHash<QString, QStringList> fields = formFields();
        for (auto it = edits.begin(); it != edits.end(); ++it)
            fields[it.key()] = QStringList{it.value()};
        // Set after the edits, so the pressed button wins over an edit of the same name.
        fields[QStringLiteral("action")] = QStringList{action};
        const QString target = Unescape(m.captured(1));
        // An action of "/sheet?week=5" posts to "/sheet" with week=5 added to the fields, because
        // handlers get query and form in one map.
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const QString query = target.section(QLatin1Char('?'), 1);
        for (const QString& kv : query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
            fields[kv.section(QLatin1Char('='), 0, 0)] << kv.section(QLatin1Char('='), 1);
        return post(path, fields);
    }
    // Empty if the last page has no such field.
    QString csrf() const { return formFields().value(QStringLiteral("csrf")).value(0); }

    static QString Unescape(QString s) {
        s.replace(QLatin1String("&quot;"), QLatin1String("\""));
        s.replace(QLatin1String("&#39;"), QLatin1String("'"));
        s.replace(QLatin1String("&lt;"), QLatin1String("<"));
        s.replace(QLatin1String("&gt;"), QLatin1String(">"));
        // Must come last: "&amp;lt;" stands for the text "&lt;" and would otherwise end up as "<".
        s.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return s;
    }

  private:
    WebApp& m_app;
    QString m_address;
    QString m_last;
};
