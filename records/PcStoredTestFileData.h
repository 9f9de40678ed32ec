#pragma once

#include "records/TkStoredTestFileData.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// A test file as kept on the PC: the user's comments and the kit test file.
// Its name(value) text is the PC test file: "theTestComments(...)" with the
// comments' parentheses written as characters 27 and 28, then the
// "theTestFileData" block, then one more CR LF; in the single-byte code page.
//
// Every reading below throws SerializationError and nothing else.
class PcStoredTestFileData
{
public:
    // The record the open-from-file command reads into; created on first use.
    static PcStoredTestFileData *instance();

    QString theTestComments() const { return m_theTestComments; }
    void setTheTestComments(const QString &value) { m_theTestComments = value; }
    // Created with the record and never replaced, only refilled.
    TkStoredTestFileData &theTestFileData() { return m_theTestFileData; }
    const TkStoredTestFileData &theTestFileData() const { return m_theTestFileData; }

    // Copies the comments, then clones the test file into this record's own.
    void clone(const PcStoredTestFileData &srcData);

    // The name(value) text at indent spaces. Setting it reads the tokens it
    // holds into this record without clearing it first: keys the text lacks
    // keep their values, and after a fault what was set before it stays set.
    QString serialization(int indent) const;
    void setSerialization(QStringView new_value);

    // A whole PC test file: the text at indent 0 and one more CR LF, encoded.
    QByteArray fileContents() const;
    // Reads a whole PC test file's contents into this record as a new record
    // would hold them: nothing of an earlier file stays. Only a text that
    // reads without fault replaces this record's contents; on a fault this
    // record is left as it was.
    void readFileContents(const QByteArray &contents);
    // readFileContents of the file at path; kFileAccess when the file cannot
    // be opened or read (the caller's "cannot retrieve the file"), any other
    // number when its contents are not a test file.
    void readFile(const QString &path);
    // Writes fileContents() to path through a temporary file that replaces
    // the old one only once complete; false on any failure, the old file then
    // kept unchanged. Where the folder takes no temporary file, a file the
    // user may write is written in place, and a failure leaves what the
    // write left of it.
    bool writeFile(const QString &path) const;

private:
    QString m_theTestComments;
    TkStoredTestFileData m_theTestFileData;
};
