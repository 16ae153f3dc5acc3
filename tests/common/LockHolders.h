#pragma once
// A second copy of the program for the tests of the variant locks: the test
// program itself, started again with one case that takes the lock of a
// variant file as a copy of the program does when it opens the variant, and
// keeps it until it is killed. The case is a test of its own that skips when
// run without its file:
//
//   TEST(VariantLockHolder, HoldsTheLockUntilKilled) { HoldVariantLockIfAsked(); }
//
//   TLockHolder holder(path);          // the second copy holds the lock
//   ... LockVariantFile(...) == TVariantLock::HeldElsewhere ...
//   holder.Kill();                     // killed: its lock file stays behind

#include "shell/VariantLocks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

inline constexpr const char *kHeldLockVariable = "DRAVENT_HOLD_VARIANT_LOCK";

// The body of the holder case: takes the lock of the file the environment
// names, tells the starting test on its output, and sleeps until killed.
inline void HoldVariantLockIfAsked()
{
    const QString path = qEnvironmentVariable(kHeldLockVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "started by the tests of the variant locks as a second copy of the program";
    static int owner = 0;
    ASSERT_EQ(LockVariantFile(&owner, path), TVariantLock::Taken);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::sleep(120);
}

class TLockHolder
{
public:
    explicit TLockHolder(const QString &Path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHeldLockVariable), Path);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=VariantLockHolder.HoldsTheLockUntilKilled")});
        // The sanitized program takes a while to start on a busy machine.
        while (!m_held && m_process.waitForReadyRead(60000))
            m_held = m_process.readAllStandardOutput().contains("held");
        EXPECT_TRUE(m_held) << "the second copy did not take the lock: "
                            << m_process.readAllStandardError().toStdString();
    }
    ~TLockHolder() { Kill(); }
    bool Held() const { return m_held; }
    // Ends the second copy as a crash would (SIGKILL) and reaps it.
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(60000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

