/*
 * Looks up message texts in a table parsed from a compiled-in resource. The first call of text or
 * contains loads the whole table; later calls only search it. Problems are logged rather than
 * thrown, and a missing text comes back as an empty string.
 */
#include "resources/MessageTable.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QHash>
#include <QtDebug>

// The resource lives in the static core library; nothing else references
// its registration code, so the linker would drop it without this.
static void initMessageResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the
    // unnamed one.
    Q_INIT_RESOURCE(resources);
}

namespace {

QString unescape(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            result += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u't')
            result += u'\t';
        else if (next == u'r')
            result += u'\r';
        else if (next == u'n')
            result += u'\n';
        else
            result += next;
    }
    return result;
}

QHash<int, QString> load()
{
    initMessageResources();
    QHash<int, QString> table;
    QFile file(QStringLiteral(":/messages.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("MessageTable: the compiled-in message table is missing");
        return table;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        // A line without a tab, or with nothing before it, leaves ok false and is skipped as
        // malformed.
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            qCritical("MessageTable: malformed line '%s'", line.constData());
            continue;
        }
        // The text starts after the first tab, so later tabs belong to it. A repeated id replaces
        // the earlier text.
        table.insert(id, unescape(AnsiCodec::toUnicode(line.mid(tab + 1))));
    }
    return table;
}

const QHash<int, QString> &table()
{
    // Loaded once, so a failed load leaves the table empty for the whole run.
    static const QHash<int, QString> messages = load();
    return messages;
}

int tableId(int baseId)
{
    return MessageTable::kLanguageIndex * 1000 + baseId;
}

} // namespace

namespace MessageTable {

QString text(int baseId)
{
    const auto it = table().constFind(tableId(baseId));
    if (it == table().constEnd()) {
        qCritical("MessageTable: no text with id %d", baseId);
        return QString();
    }
    return *it;
}

bool contains(int baseId)
{
    return table().contains(tableId(baseId));
}

} // namespace MessageTable
