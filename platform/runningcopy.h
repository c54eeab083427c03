#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// Finds a running copy of the program for the same user through a local socket, and lets
// this copy be found in turn.
class TRunningCopy : public QObject {
    Q_OBJECT
public:
    explicit TRunningCopy(const QString &name, QObject *parent = nullptr);
    ~TRunningCopy() override;

    // Asks a running copy to come forward. Gives true when one answered; otherwise this copy
    // starts listening and calls onRaise whenever a later copy asks.
    bool AskRunningCopy(std::function<void()> onRaise);

    // The per-user socket name for a program name.
    static QString SocketName(const QString &name);

private:
    bool tryAsk();
    bool listen();

    QString m_socketName;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_onRaise;
};
