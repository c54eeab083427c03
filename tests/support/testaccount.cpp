// SPDX-License-Identifier: GPL-3.0-or-later
#include "testaccount.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <pwd.h>

namespace {
// Manages a system account through the useradd, chpasswd and userdel commands. The password is
// drawn at construction, Create() applies it, and the destructor removes the account only if this
// object added it. Commands are looked up in fixed folders, so the sbin ones are found whatever
// PATH holds.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(
        name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin") });
}
} // namespace

TestAccount::TestAccount(const QString &name) : m_name(name)
{
    // Letters and digits only, so that it passes through every layer as typed.
    const QString alphabet
        = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    for (int i = 0; i < 16; ++i)
        m_password += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
}

TestAccount::~TestAccount()
{
    if (m_created)
        run(QStringLiteral("userdel"), { m_name });
}

bool TestAccount::Create()
{
    if (!getpwnam(m_name.toLocal8Bit().constData())) {
        if (!run(QStringLiteral("useradd"),
                { QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                    QStringLiteral("/usr/sbin/nologin"), m_name }))
            return false;
        // Set before the password is applied, so that the destructor also removes the account when
        // chpasswd fails. An account that existed already leaves it false and is kept.
        m_created = true;
    }
    return run(QStringLiteral("chpasswd"), {}, (m_name + u':' + m_password + u'\n').toUtf8());
}

bool TestAccount::run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool(program), arguments);
    if (!input.isEmpty()) {
        process.write(input);
        // chpasswd reads name:password lines until end of input, so without closing the channel it
        // would wait until the timeout.
        process.closeWriteChannel();
    }
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    // The output never holds the password: chpasswd reads it from standard input only.
    if (!ok)
        m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll())
            + process.errorString();
    return ok;
}
