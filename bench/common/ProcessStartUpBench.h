#pragma once
// Start-up measured on whole processes: a program is launched offscreen, in a
// home folder of the benchmark's own, and timed from the launch to the moment
// it has gone idle (every thread of it asleep, and no processor time used by
// any of them for a settling interval, which is not counted); then it is
// killed. The first launch of a benchmark is not timed: it is the one that
// finds the home folder empty.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace ProcessStartUpBench {

using Clock = std::chrono::steady_clock;

// How long a process must use no processor time to count as idle.
inline constexpr std::chrono::milliseconds kSettle{150};
// A start that takes longer than this has failed.
inline constexpr std::chrono::seconds kGiveUp{30};

// What the threads of a process are doing.
struct TActivity {
    unsigned long long CpuNs = 0;  // processor time of all threads so far
    bool Asleep = true;            // every thread waits
    bool Alive = false;            // neither gone nor a zombie
};

// The small file at Path read whole into Buffer; false when it cannot be read.
inline bool ReadSmallFile(const char *Path, char *Buffer, size_t Size)
{
    const int fd = ::open(Path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, Buffer, Size - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    Buffer[n] = '\0';
    return true;
}

inline TActivity ActivityOf(pid_t Pid)
{
    TActivity activity;
    char path[320]; // room for any thread folder name
    std::snprintf(path, sizeof path, "/proc/%d/task", int(Pid));
    DIR *tasks = ::opendir(path);
    if (!tasks)
        return activity;
    activity.Alive = true;
    char text[512];
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        // The first field of schedstat: nanoseconds spent on a processor.
        std::snprintf(path, sizeof path, "/proc/%d/task/%s/schedstat", int(Pid), task->d_name);
        if (ReadSmallFile(path, text, sizeof text))
            activity.CpuNs += std::strtoull(text, nullptr, 10);
        // The state follows the command name in parentheses.
        std::snprintf(path, sizeof path, "/proc/%d/task/%s/stat", int(Pid), task->d_name);
        if (!ReadSmallFile(path, text, sizeof text))
            continue;
        const char *close = std::strrchr(text, ')');
        const char state = close && close[1] == ' ' ? close[2] : '?';
        if (state == 'Z' || state == 'X')
            activity.Alive = false;
        else if (state != 'S')
            activity.Asleep = false;
    }
    ::closedir(tasks);
    return activity;
}

// A process launched with the offscreen platform and Home as its home and
// settings folders, its output discarded; killed when it goes.
class TLaunched
{
public:
    TLaunched(const char *Program, const QString &Home)
    {
        const QByteArray home = QDir(Home).absolutePath().toLocal8Bit();
        const std::vector<std::pair<std::string, std::string>> own = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"HOME", home.toStdString()},
            {"XDG_CONFIG_HOME", (home + "/.config").toStdString()},
            {"XDG_DATA_HOME", (home + "/.local/share").toStdString()},
            {"XDG_CACHE_HOME", (home + "/.cache").toStdString()},
            {"XDG_STATE_HOME", (home + "/.local/state").toStdString()},
        };
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto &[name, value] : own)
                replaced = replaced || entry.compare(0, name.size() + 1, name + '=') == 0;
            if (!replaced)
                m_environment.push_back(entry);
        }
        for (const auto &[name, value] : own)
            m_environment.push_back(name + '=' + value);
        std::vector<char *> envp;
        for (std::string &entry : m_environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = Program;
        char *argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        Started = Clock::now();
        if (posix_spawn(&m_pid, Program, &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TLaunched()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    TLaunched(const TLaunched &) = delete;
    TLaunched &operator=(const TLaunched &) = delete;

    // The time from the launch to the last moment the process used the
    // processor before it went idle; negative when it ended or never went idle.
    double SecondsToIdle(double &CpuSeconds) const
    {
        if (m_pid <= 0)
            return -1;
        unsigned long long lastCpu = ~0ULL;
        Clock::time_point lastChange = Started;
        for (;;) {
            const TActivity now = ActivityOf(m_pid);
            const Clock::time_point at = Clock::now();
            if (!now.Alive || at - Started > kGiveUp)
                return -1;
            if (now.CpuNs != lastCpu || !now.Asleep) {
                lastCpu = now.CpuNs;
                lastChange = at;
            } else if (at - lastChange >= kSettle) {
                CpuSeconds = double(lastCpu) * 1e-9;
                return std::chrono::duration<double>(lastChange - Started).count();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    Clock::time_point Started;

private:
    pid_t m_pid = -1;
    std::vector<std::string> m_environment;
};

// Times Program's start to idle, once per iteration, after one launch that
// is not timed.
inline void TimeStartUp(benchmark::State &state, const char *Program)
{
    QTemporaryDir home;
    double cpu = 0, cpuTotal = 0;
    if (TLaunched(Program, home.path()).SecondsToIdle(cpu) < 0) {
        state.SkipWithError("the program did not go idle");
        return;
    }
    for (auto _ : state) {
        const TLaunched launched(Program, home.path());
        const double seconds = launched.SecondsToIdle(cpu);
        if (seconds < 0) {
            state.SkipWithError("the program did not go idle");
            break;
        }
        state.SetIterationTime(seconds);
        cpuTotal += cpu;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuTotal * 1e3, benchmark::Counter::kAvgIterations);
}

} // namespace ProcessStartUpBench
