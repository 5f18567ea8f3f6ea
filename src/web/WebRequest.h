#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One HTTP request as the handlers see it, without the socket: the server fills it from the
// wire, tests build it directly.
struct WebRequest {
    QString method;                      // "GET", "POST", ...
    QString path;                        // "/sheet"
    QHash<QString, QStringList> params;  // the query's and a form body's fields, in order
    QHash<QString, QString> cookies;
    QString remoteAddress;
    bool https = false;

    // The first value of a field; empty when there is none.
    QString Param(const QString& name) const {
        const auto it = params.constFind(name);
        return it == params.constEnd() || it->isEmpty() ? QString() : it->first();
    }
    QStringList Params(const QString& name) const { return params.value(name); }
    bool Has(const QString& name) const { return params.contains(name); }
    QString Cookie(const QString& name) const { return cookies.value(name); }
};

// What a handler answers.
struct WebResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // Location, Set-Cookie, ...

    QByteArray Header(const QByteArray& name) const {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
    QList<QByteArray> Headers(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                values << h.second;
        return values;
    }
};
