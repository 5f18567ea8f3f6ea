#pragma once

#include <QByteArray>
#include <QString>

// Building the pages: every text that reaches a page goes through Escape.
namespace Html {

// Text for an HTML element or a double-quoted attribute: & < > " ' replaced by references.
QString Escape(const QString& text);

// A whole page: title (escaped here), the header's navigation and the main part (both HTML
// already).
QByteArray Page(const QString& title, const QString& nav, const QString& main);

// The hidden form-token field of a form.
QString CsrfField(const QString& token);

}  // namespace Html
