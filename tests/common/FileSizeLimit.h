#pragma once
// A disk that fails half-way, for tests and without privileges: while a
// FileSizeLimit lives, a write that would grow any file of this process past
// Bytes fails (EFBIG), as a write to a full file system fails (ENOSPC); the
// signal such a write raises is ignored, so the write only answers an error.
// The previous limit and signal handling come back when it goes.
//
//   FileSizeLimit full(4096);
//   ... a save that writes more than 4096 bytes into its file fails ...

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t Bytes)
    {
        m_active = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (m_active) {
            rlimit limit = m_saved;
            limit.rlim_cur = m_saved.rlim_max == RLIM_INFINITY ? Bytes : std::min(Bytes, m_saved.rlim_max);
            m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit took effect (a test asserts it before relying on it).
    bool Active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};
