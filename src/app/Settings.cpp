#include "Settings.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/GavError.h"
#include "base/OutputFile.h"
#include "base/Prompts.h"

namespace {

constexpr qsizetype kMaxValueLength = 255;
constexpr int kDefaultBusyTimeoutMs = 2000;

// A line of the file, without its line end, when it is a section header: the section's name.
bool SectionName(const QByteArray& line, QString* name) {
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    *name = QString::fromUtf8(t.mid(1, close - 1)).trimmed();
    return true;
}

// A line of the file, without its line end, when it is a "key=value" line: its key and value.
bool KeyValue(const QByteArray& line, QString* key, QString* value) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = QString::fromUtf8(line.left(eq)).trimmed();
    if (key->isEmpty() || key->startsWith(QLatin1Char(';')))
        return false;
    *value = QString::fromUtf8(line.mid(eq + 1));
    return true;
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QByteArray WithoutLineEnd(const QByteArray& line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// The value as stored: up to the first NUL, line break or the 255th character.
QString CutValue(const QString& value) {
    qsizetype end = value.size();
    for (QChar stop : {QChar(0), QChar(u'\r'), QChar(u'\n')}) {
        const qsizetype at = value.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return value.left(qMin(end, kMaxValueLength));
}

bool ValidName(const QString& name, bool isSection) {
    if (name.trimmed().isEmpty())
        return false;
    for (QChar c : name)
        if (c == QChar(0) || c == u'\r' || c == u'\n')
            return false;
    if (isSection)
        return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.trimmed().startsWith(QLatin1Char('[')) &&
           !name.trimmed().startsWith(QLatin1Char(';'));
}

// Reads the whole file into content; false when it exists but cannot be read. A missing file
// gives empty content and true.
bool ReadFile(const QString& path, QByteArray* content, bool* exists) {
    content->clear();
    *exists = QFileInfo::exists(path);
    if (!*exists)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

}  // namespace

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/GAV 96/gav.ini");
}

QString ReadSetting(const QString& key) {
    return ReadSettingIn(QStringLiteral("user"), key);
}

bool SettingsFileReadable() {
    QByteArray content;
    bool exists = false;
    return ReadFile(SettingsFilePath(), &content, &exists);
}

QString ReadSettingIn(const QString& section, const QString& key, const QString& defaultValue) {
    QByteArray content;
    bool exists = false;
    if (!ReadFile(SettingsFilePath(), &content, &exists)) {
        ShowErrorMessage(Err::FileAccess);
        return defaultValue;
    }
    if (!exists)
        return defaultValue;

    bool inSection = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = WithoutLineEnd(raw);
        QString name;
        QString k;
        QString v;
        if (SectionName(line, &name)) {
            inSection = SameName(name, section);
        } else if (inSection && KeyValue(line, &k, &v) && SameName(k, key)) {
            const qsizetype nul = v.indexOf(QChar(0));
            if (nul >= 0)
                v.truncate(nul);
            return v.trimmed().left(kMaxValueLength);
        }
    }
    return defaultValue;
}

Outcome WriteSetting(const QString& section, const QString& key, const QString& value) {
    if (!ValidName(section, true) || !ValidName(key, false))
        return Outcome::Failed(GavError(Err::InvalidCall), false);
    const QString path = SettingsFilePath();
    QByteArray content;
    bool exists = false;
    if (!ReadFile(path, &content, &exists))
        return Outcome::Failed(GavError(Err::FileAccess), false);

    const bool crlf = content.contains("\r\n");
    const QByteArray keyLine = (key.trimmed() + QLatin1Char('=') + CutValue(value)).toUtf8();
    const QByteArray cr = crlf ? QByteArray("\r") : QByteArray();

    QByteArrayList lines;
    if (!content.isEmpty())
        lines = content.split('\n');
    // content ending in a line end leaves an empty last element: the end of the file, not a line.
    const bool endsWithLineEnd = content.endsWith('\n');
    if (endsWithLineEnd)
        lines.removeLast();
    // A last line cut short gets the file's line end before anything follows it.
    if (!endsWithLineEnd && crlf && !lines.isEmpty() && !lines.last().endsWith('\r'))
        lines.last() += '\r';

    qsizetype sectionAt = -1;
    qsizetype keyAt = -1;
    qsizetype lastInSection = -1;  // the section's last non-blank line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = WithoutLineEnd(lines.at(i));
        QString name;
        QString k;
        QString v;
        if (SectionName(line, &name)) {
            if (sectionAt >= 0)
                break;
            if (SameName(name, section))
                sectionAt = lastInSection = i;
        } else if (sectionAt >= 0) {
            if (!line.trimmed().isEmpty())
                lastInSection = i;
            if (KeyValue(line, &k, &v) && SameName(k, key)) {
                keyAt = i;
                break;
            }
        }
    }

    if (keyAt >= 0) {
        lines[keyAt] = keyLine + (lines.at(keyAt).endsWith('\r') ? QByteArray("\r") : QByteArray());
    } else if (sectionAt >= 0) {
        lines.insert(lastInSection + 1, keyLine + cr);
    } else {
        if (!lines.isEmpty() && !WithoutLineEnd(lines.last()).trimmed().isEmpty())
            lines.append(cr);
        lines.append(QStringLiteral("[%1]").arg(section.trimmed()).toUtf8() + cr);
        lines.append(keyLine + cr);
    }

    QByteArray out = lines.join('\n');
    out += '\n';
    if (crlf && !out.endsWith("\r\n"))
        out.insert(out.size() - 1, '\r');

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Outcome::Failed(GavError(Err::PathNotFound), false);
    // Written beside the file and renamed over it once flushed: a full disk keeps the old file.
    QString why;
    if (!OutputFile::Write(path, out, &why))
        return Outcome::Failed(
            GavError(Err::FileAccess, QStringLiteral("Cannot write the settings file \"%1\": %2")
                                          .arg(QDir::toNativeSeparators(path), why)),
            false);
    return Outcome::Done();
}

int BusyTimeoutSetting() {
    bool ok = false;
    const int ms = ReadSettingIn(QStringLiteral("database"), QStringLiteral("BusyTimeoutMs"))
                       .trimmed()
                       .toInt(&ok);
    return ok && ms >= 0 ? ms : kDefaultBusyTimeoutMs;
}
