#include "records/PcStoredTestFileData.h"

#include "platform/AnsiCodec.h"
#include "records/SerializationError.h"
#include "records/serializationCommon.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr QStringView kCommentsKey = u"theTestComments";
constexpr QStringView kTestFileKey = u"theTestFileData";
} // namespace

PcStoredTestFileData *PcStoredTestFileData::instance()
{
    static PcStoredTestFileData shared;
    return &shared;
}

void PcStoredTestFileData::clone(const PcStoredTestFileData &srcData)
{
    m_theTestComments = srcData.m_theTestComments;
    m_theTestFileData.clone(srcData.m_theTestFileData);
}

QString PcStoredTestFileData::serialization(int indent) const
{
    using namespace serializationCommon;
    return fieldLine(indent, kCommentsKey, escapeParentheses(m_theTestComments))
           + blockText(indent, kTestFileKey, m_theTestFileData.serialization(indent + 4));
}

void PcStoredTestFileData::setSerialization(QStringView new_value)
{
    serializationCommon::readTokens(new_value, [this](QStringView name, QStringView value) {
        if (name == kCommentsKey)
            m_theTestComments = serializationCommon::unescapeParentheses(value.toString());
        else if (name == kTestFileKey)
            m_theTestFileData.setSerialization(value);
    });
}

QByteArray PcStoredTestFileData::fileContents() const
{
    return AnsiCodec::fromUnicode(serialization(0) + QLatin1String("\r\n"));
}

void PcStoredTestFileData::readFileContents(const QByteArray &contents)
{
    // The shared record serves one file after another: a file is read into a
    // fresh record so that neither an earlier file's fields nor those of a
    // file that failed half way show up in the next one.
    PcStoredTestFileData fresh;
    fresh.setSerialization(AnsiCodec::toUnicode(contents));
    clone(fresh);
}

void PcStoredTestFileData::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SerializationError(SerializationError::kFileAccess, path);
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SerializationError(SerializationError::kFileAccess, path);
    readFileContents(contents);
}

bool PcStoredTestFileData::writeFile(const QString &path) const
{
    QSaveFile file(path);
    // A folder that takes no new file can still hold a file the user may
    // write: that one is then written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray contents = fileContents();
    // commit() does not look at the flush it starts itself: a write that the
    // file system cuts short there would still replace the old file.
    if (file.write(contents) != contents.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
