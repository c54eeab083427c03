// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Errors carry a French message meant for the user; className() names the kind of error
// in reports such as the start-up failure box.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    virtual const char *className() const noexcept { return "Exception"; }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define TEMPADIX_EXCEPTION(Name, Base)                                                             \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char *className() const noexcept override { return #Name; }                          \
    };

TEMPADIX_EXCEPTION(EConvertError, Exception)
TEMPADIX_EXCEPTION(EMathError, Exception)
TEMPADIX_EXCEPTION(EZeroDivide, EMathError)
TEMPADIX_EXCEPTION(EInvalidOp, EMathError)
TEMPADIX_EXCEPTION(EOverflow, EMathError)
TEMPADIX_EXCEPTION(EPrinter, Exception)

// The silent error: leaves a handler without any message being shown.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Opération abandonnée")) { }
    const char *className() const noexcept override { return "EAbort"; }
};

#undef TEMPADIX_EXCEPTION
