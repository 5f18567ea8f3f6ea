/*
 * Builds the HTML that the pages have in common: escaped text, the page frame and the hidden csrf
 * field. Page escapes only its title, so callers must hand over nav and main as finished HTML
 * whose texts have already been through Escape.
 */
#include "Html.h"

namespace Html {

// Reads the input once, so the ampersands it writes are not replaced again; running it twice over
// the same text does escape twice.
QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&#39;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One arg call fills all three markers in a single pass; with chained calls a "%2" inside the
// title would be taken for a marker.
QByteArray Page(const QString& title, const QString& nav, const QString& main) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1 - GAV 96</title><link rel=\"stylesheet\" href=\"/static/style.css\">"
               "<script src=\"/static/gav.js\" defer></script></head><body>"
               "<header><span class=\"brand\">GAV 96</span>%2</header>"
               "<main id=\"main\">%3</main></body></html>\n")
        .arg(Escape(title), nav, main)
        .toUtf8();
}

QString CsrfField(const QString& token) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(Escape(token));
}

}  // namespace Html
