#pragma once
// The error classes of the program. Every error carries its user-facing text
// (Russian for the program's own errors, the run-time library's texts where the
// program keeps them) and is caught where a command or an evaluation began.

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }
    // The class name as the program shows it in diagnostics.
    virtual const char *ClassName() const noexcept { return "Exception"; }

private:
    QString m_message;
    std::string m_utf8;
};

#define KVOR_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base                                                 \
    {                                                                        \
    public:                                                                  \
        using Base::Base;                                                    \
        const char *ClassName() const noexcept override { return #Name; }    \
    };

// Errors of the run-time library that the program's code raises or relies on.
KVOR_DECLARE_EXCEPTION(EStreamError, Exception)
KVOR_DECLARE_EXCEPTION(EReadError, EStreamError)       // bad tag or marker in a tagged stream
KVOR_DECLARE_EXCEPTION(EWriteError, EStreamError)
KVOR_DECLARE_EXCEPTION(EFOpenError, EStreamError)      // a file that cannot be opened
KVOR_DECLARE_EXCEPTION(EFCreateError, EStreamError)    // a file that cannot be created
KVOR_DECLARE_EXCEPTION(EListError, Exception)          // list index and duplicate errors
KVOR_DECLARE_EXCEPTION(ERangeError, Exception)         // a setting outside its allowed range
KVOR_DECLARE_EXCEPTION(EOutOfRange, EListError)        // value outside a list's range
KVOR_DECLARE_EXCEPTION(EStringListError, Exception)
KVOR_DECLARE_EXCEPTION(EConvertError, Exception)       // conversions and assignments
KVOR_DECLARE_EXCEPTION(EInvalidCast, Exception)
KVOR_DECLARE_EXCEPTION(EOverflow, Exception)           // a value beyond the money range
KVOR_DECLARE_EXCEPTION(EZeroDivide, Exception)
KVOR_DECLARE_EXCEPTION(EInvalidOp, Exception)
KVOR_DECLARE_EXCEPTION(EAbort, Exception)              // silent abort of a command
KVOR_DECLARE_EXCEPTION(EDatabaseError, Exception)      // data sets and table files

// Errors of the data model.
KVOR_DECLARE_EXCEPTION(EDataObjError, Exception)

// A programming error naming the place where it was found. It is raised in
// every build (it replaces assertions that would vanish in release builds).
KVOR_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// Raises EAssertionFailed naming the place when the condition does not hold.
#define KVOR_ASSERT(cond, place)                                              \
    do {                                                                      \
        if (!(cond))                                                          \
            throw EAssertionFailed(QStringLiteral("Assertion failed: %1 (%2)") \
                                       .arg(QStringLiteral(#cond), QStringLiteral(place))); \
    } while (false)
