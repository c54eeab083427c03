// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

// A finished document kept in an unnamed temporary file, to be read back from any thread; the
// file goes when the last holder lets it go.
class TDocumentData {
public:
    TDocumentData(int fd, qint64 size) : m_fd(fd), m_size(size) { }
    ~TDocumentData();
    TDocumentData(const TDocumentData &) = delete;
    TDocumentData &operator=(const TDocumentData &) = delete;

    qint64 Size() const { return m_size; }
    // Reads up to length bytes at offset; -1 on a read error.
    qint64 Read(qint64 offset, char *data, qint64 length) const;

private:
    int m_fd;
    qint64 m_size;
};

// Where a document goes as it is drawn, so that memory does not grow with its length; every
// write is checked, and the first failure is kept for Commit to report.
//
// The target is named by the bytes the system gave (a name that is not valid UTF-8 stays as it
// is). An existing target that is not a regular file (a device, a pipe, standard output
// through /dev/stdout or /dev/fd/N) is written in place once the document is whole, as
// `cat > target` would, and is never replaced or removed; "-" is standard output. Any other
// target is replaced whole and atomically by a file written beside it, unnamed until it is
// whole where the file system allows, which keeps the permission bits and, where allowed, the
// owner of the file it replaces; a symbolic link is followed. A target that the user could not
// open for writing is refused; another user's file that the user may write is written in
// place. Without a target the document stays in a temporary file for Document().
class TDocumentFile : public QIODevice {
public:
    explicit TDocumentFile(QByteArray target = {});
    // Discards whatever was not committed.
    ~TDocumentFile() override;

    // Prepares the temporary file; false with ErrorText() when it cannot be made, before
    // anything is drawn.
    bool Begin();
    // Puts the whole document in its place; false with ErrorText() when any write failed, and
    // then a former file is left as it was.
    bool Commit();
    // Forgets the document: the temporary file goes, the target is left as it was.
    void Discard();
    // For a document without target, once committed: the document to read back.
    std::shared_ptr<const TDocumentData> Document() const { return m_document; }

    // Why the last step or a write failed, in French; empty while all went well.
    const QString &ErrorText() const { return m_error; }
    // Whether the target is written in place rather than replaced.
    bool InPlace() const { return m_inPlace; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    // Which of the target and its folder a refused permission is about.
    enum class Culprit { Unknown, File, Folder };

    bool flushBuffer();
    bool fail(int error, Culprit culprit = Culprit::Unknown);
    bool placeUnnamed();
    void removeTemporary();

    QByteArray m_target;
    QByteArray m_finalPath; // the file a replacement takes the place of
    QByteArray m_temporaryPath; // beside it, while it has a name of its own
    bool m_inPlace = false;
    bool m_keepsMode = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    int m_fd = -1;
    qint64 m_written = 0;
    QByteArray m_buffer;
    int m_writeError = 0; // the first errno of a failed write
    QString m_error;
    std::shared_ptr<const TDocumentData> m_document;
};
