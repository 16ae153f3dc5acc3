#pragma once
// The libraries that work for the program through plain entry points (the
// organisation manager, the variant wizard and the others beside the
// program). A library is loaded by its full path from the library folder
// only: the program's own folder, unless a test or a portable set-up points
// elsewhere. Never the current folder or the system's search path, so that a
// same-named file planted there is never run.
//
// Once loaded, a library stays loaded until the program ends: its dialogs
// create Qt objects, and unloading code that did so is unsafe. The binders
// still ask for their library on every call (the first call loads it), look
// up every entry point they are going to use before calling any of them, and
// keep nothing that the library made beyond the call.
//
//   TLoadedLibrary &lib = LoadLibraryFile(QStringLiteral("libOrvalen.so"));
//   auto *proc = lib.EntryAs<TGetEnterpriseInfoProc>(kGetEnterpriseInfoEntry);
//
// Main thread only.

#include "core/Exceptions.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

QT_FORWARD_DECLARE_CLASS(QLibrary)
QT_FORWARD_DECLARE_CLASS(QWidget)

// The window that the libraries take as the parent of their dialogs. Model
// code only passes it on; it never looks inside.
using TAppWindowHandle = QWidget *;

// The window handed to a library on each call: what the source the program
// installs answers at that moment (its main window), null without a source.
TAppWindowHandle LibraryParentWindow();
void SetLibraryParentWindowSource(std::function<TAppWindowHandle()> Source);

// A library that cannot be loaded: "[Ошибка загрузки библиотеки %s]. Код: %d"
// with the library's full path and the system's error number (0 when the
// system does not tell it). SystemText is the system's own description.
class ELibraryLoadError : public Exception
{
public:
    ELibraryLoadError(const QString &FilePath, int Code, const QString &SystemText);
    const QString &FilePath() const noexcept { return m_filePath; }
    int Code() const noexcept { return m_code; }
    const QString &SystemText() const noexcept { return m_systemText; }
    const char *ClassName() const noexcept override { return "ELibraryLoadError"; }

private:
    QString m_filePath;
    int m_code;
    QString m_systemText;
};

// A library without an entry point that the program calls:
// "[Ошибка загрузки программы %s]. Код: %d" with the entry's name and the
// system's error number (0: a missing symbol carries none).
class ELibraryEntryError : public Exception
{
public:
    ELibraryEntryError(const QString &EntryName, int Code);
    const QString &EntryName() const noexcept { return m_entryName; }
    const char *ClassName() const noexcept override { return "ELibraryEntryError"; }

private:
    QString m_entryName;
};

// An error of the operating system passed on as it stands: its number and its text.
class EOSError : public Exception
{
public:
    EOSError(int Code, const QString &SystemText);
    int Code() const noexcept { return m_code; }
    const char *ClassName() const noexcept override { return "EOSError"; }

private:
    int m_code;
};

// One loaded library.
class TLoadedLibrary
{
public:
    explicit TLoadedLibrary(std::unique_ptr<QLibrary> Library);
    ~TLoadedLibrary();
    TLoadedLibrary(const TLoadedLibrary &) = delete;
    TLoadedLibrary &operator=(const TLoadedLibrary &) = delete;

    QString FilePath() const;
    // The entry point of that name; raises ELibraryEntryError when the library has none.
    QFunctionPointer Entry(const char *Name) const;
    // The entry point of that name, null when the library has none.
    QFunctionPointer FindEntry(const char *Name) const;
    template <class Proc>
    Proc EntryAs(const char *Name) const
    {
        return reinterpret_cast<Proc>(Entry(Name));
    }

private:
    std::unique_ptr<QLibrary> m_library;
};

// The library folder: absolute, without a trailing "/".
QString LibraryFolder();
// Points the loader at another folder, made absolute at once (a relative name
// counts from the current folder of this moment, never of a later one). An
// empty name restores the program's folder. Libraries already loaded stay.
void SetLibraryFolder(const QString &Folder);

// The library of that plain file name from the library folder, loaded on its
// first use; raises ELibraryLoadError when it cannot be loaded. A name with a
// folder part is a programming error.
TLoadedLibrary &LoadLibraryFile(const QString &FileName);

// ---- libraries of the system ----------------------------------------------------------
//
// A library of the system that only some commands need (zip packages,
// workbooks, the memory-table files) is loaded when one of them first runs,
// not at every start: by its soname, through the system loader's own search,
// the one that finds the libraries a program names as needed. Its calls are
// bound one by one, each checked, before any of them is made; it stays loaded.
//
//   const TSystemLibrary lib("libzip.so.4");
//   lib.Bind(calls.zip_open, "zip_open");
class TSystemLibrary
{
public:
    // Raises ELibraryLoadError (the soname, the loader's text) when the
    // library cannot be loaded. A name with a folder part is a programming error.
    explicit TSystemLibrary(const char *SoName);

    // The address of Name; raises ELibraryEntryError when the library has none.
    void *Entry(const char *Name) const;
    template <class Proc>
    void Bind(Proc &Slot, const char *Name) const
    {
        Slot = reinterpret_cast<Proc>(Entry(Name));
    }

private:
    void *m_handle = nullptr;
};

// The table of the calls of a system library that the program makes: one slot
// per name of List (an X-macro list of C function names), each typed as the
// function the library's header declares, and BindAll, which binds every slot
// by its name.
//
//   #define DRAVENT_ZIP_CALLS(X) X(zip_open) X(zip_close)
//   KVOR_SYSTEM_CALLS_TABLE(TZipCalls, DRAVENT_ZIP_CALLS);
#define KVOR_SYSTEM_CALL_SLOT(Name) decltype(&::Name) Name = nullptr;
#define KVOR_SYSTEM_CALL_BIND(Name) Library.Bind(Name, #Name);
#define KVOR_SYSTEM_CALLS_TABLE(Type, List)                                                                            \
    struct Type {                                                                                                      \
        List(KVOR_SYSTEM_CALL_SLOT)                                                                                    \
        void BindAll(const TSystemLibrary &Library)                                                                    \
        {                                                                                                              \
            List(KVOR_SYSTEM_CALL_BIND)                                                                                \
        }                                                                                                              \
    }

// The calls of such a table, bound from the library of that soname: raises
// ELibraryLoadError when the library cannot be loaded and ELibraryEntryError
// for the first call it lacks, so a table is never had half bound. Kept in a
// function-local static by its user, a failed load is tried again on the next
// call.
template <class Calls>
Calls BindSystemCalls(const char *SoName)
{
    const TSystemLibrary library(SoName);
    Calls calls;
    calls.BindAll(library);
    return calls;
}
