#pragma once
// The warnings written to the log while a LogWarnings lives, the messages a
// window's swallowed errors (an assertion while painting) leave behind.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogWarnings
{
public:
    LogWarnings() : m_previous(qInstallMessageHandler(&Handler)) { Current() = this; }
    ~LogWarnings()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    LogWarnings(const LogWarnings &) = delete;
    LogWarnings &operator=(const LogWarnings &) = delete;
    QStringList Lines;

private:
    static LogWarnings *&Current()
    {
        static LogWarnings *current = nullptr;
        return current;
    }
    static void Handler(QtMsgType Type, const QMessageLogContext &, const QString &Text)
    {
        if (Type == QtWarningMsg && Current())
            Current()->Lines.append(Text);
    }
    QtMessageHandler m_previous;
};
