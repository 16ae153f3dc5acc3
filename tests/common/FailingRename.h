#pragma once
// A disk that refuses the last step of a save: while a FailingRename lives,
// putting a complete new file in its target's place (the rename of
// core/FileReplacements.h) fails with the given error number, as a full
// disk, a folder without rights or a read-only one makes it fail. The
// previous call comes back when it goes.
//
//   FailingRename refused(ENOSPC);
//   ... a save writes its whole new file, then cannot put it in place ...

#include "core/FileReplacements.h"

#include <cerrno>

class FailingRename
{
public:
    explicit FailingRename(int Code) : m_saved(FileSystemCalls().Rename)
    {
        State() = {Code, 0};
        FileSystemCalls().Rename = &Refuse;
    }
    ~FailingRename() { FileSystemCalls().Rename = m_saved; }
    FailingRename(const FailingRename &) = delete;
    FailingRename &operator=(const FailingRename &) = delete;

    // How many renames were refused: a test that expects the save to reach
    // its last step checks that it did.
    int Refused() const { return State().Refused; }

private:
    struct TState {
        int Code;
        int Refused;
    };
    static TState &State()
    {
        static TState state{0, 0};
        return state;
    }
    static int Refuse(const char *, const char *)
    {
        ++State().Refused;
        errno = State().Code;
        return -1;
    }

    int (*m_saved)(const char *, const char *);
};
