// The helmets of the pages: the windows' own pictures, and a plain helmet with a team's letters
// for a club the program has no picture of. Pictures are cached by the browser for a day.
#include <QFile>
#include <QRegularExpression>

#include "web/Html.h"
#include "web/WebApp.h"

static void InitHelmetResources() {
    Q_INIT_RESOURCE(helmets);
}

namespace {

// A grey shell facing right in a 120 x 96 box (mirrored for the home side) with a face mask and
// the letters on it, as the windows draw a plain helmet.
QByteArray PlainHelmet(bool away, const QString& letters) {
    const QString mirror =
        away ? QString() : QStringLiteral(" transform=\"translate(120 0) scale(-1 1)\"");
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"96\" "
               "viewBox=\"0 0 120 96\"><g%1><path fill=\"#8a929c\" stroke=\"#3a3f46\" "
               "stroke-width=\"2\" d=\"M99,46 C101,41 101,35 98,29 C92,15 76,6 56,6 C37,6 18,14 "
               "10,33 C4,48 7,68 18,79 C27,81 37,78 48,81 C60,85 78,86 91,83 C95,82 96,77 92,75 "
               "L84,70 C78,67 75,63 75,57 C75,52 78,48 84,47 Z\"/><path fill=\"none\" "
               "stroke=\"#3a3f46\" stroke-width=\"3\" stroke-linecap=\"round\" d=\"M84,50 H112 "
               "M86,62 H112 M92,74 H110 M112,48 L110,76\"/></g><text x=\"%2\" y=\"52\" "
               "text-anchor=\"middle\" font-family=\"sans-serif\" font-weight=\"700\" "
               "font-size=\"22\" fill=\"#fff\">%3</text></svg>\n")
        .arg(mirror, away ? QStringLiteral("46") : QStringLiteral("74"), Html::Escape(letters))
        .toUtf8();
}

}  // namespace

WebResponse WebApp::Helmet(const WebRequest& request) {
    static const bool registered = (InitHelmetResources(), true);
    Q_UNUSED(registered);
    static const QRegularExpression club(QStringLiteral("^/helmets/((away|home)_\\d\\d)\\.svg$"));
    static const QRegularExpression plain(
        QStringLiteral("^/helmets/plain_(away|home)_([A-Z0-9]{0,3})\\.svg$"));
    WebResponse r;
    r.contentType = "image/svg+xml";
    if (const auto m = club.match(request.path); m.hasMatch()) {
        QFile f(QStringLiteral(":/helmets/") + m.captured(1) + QStringLiteral(".svg"));
        if (!f.open(QIODevice::ReadOnly))
            return ErrorPage(404, QStringLiteral("There is no such file."));
        r.body = f.readAll();
    } else if (const auto p = plain.match(request.path); p.hasMatch()) {
        r.body = PlainHelmet(p.captured(1) == QLatin1String("away"), p.captured(2));
    } else {
        return ErrorPage(404, QStringLiteral("There is no such file."));
    }
    r.headers.push_back({"Cache-Control", "max-age=86400"});
    return r;
}
