#pragma once
// The guard around the body of a library's entry point: no exception leaves
// the library. An error is shown to the user (a failure to show it is
// swallowed as well) and the entry answers Failed.
//
//   return GuardedEntry(false, u"Непредвиденная ошибка ..."_s, [&] { ...; return true; });

#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QString>

#include <exception>

inline void ShowUnexpectedError(const QString &Text)
{
    try {
        ShowError(Text);
    } catch (...) {
    }
}

template <class Result, class Body>
Result GuardedEntry(Result Failed, const QString &UnknownError, Body &&Run)
{
    try {
        return Run();
    } catch (const Exception &e) {
        ShowUnexpectedError(e.Message());
    } catch (const std::exception &e) {
        ShowUnexpectedError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowUnexpectedError(UnknownError);
    }
    return Failed;
}
