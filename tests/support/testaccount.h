// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A system account of the test's own with a fresh random password, removed on destruction.
// Needs root (useradd, chpasswd, userdel).
class TestAccount {
public:
    explicit TestAccount(const QString &name);
    ~TestAccount();
    TestAccount(const TestAccount &) = delete;
    TestAccount &operator=(const TestAccount &) = delete;

    // Creates the account, or gives an existing one of that name the new password; false
    // with Error() otherwise.
    bool Create();
    QString Name() const { return m_name; }
    QString Password() const { return m_password; }
    QString Error() const { return m_error; }

private:
    bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {});

    QString m_name;
    QString m_password;
    QString m_error;
    bool m_created = false;
};
