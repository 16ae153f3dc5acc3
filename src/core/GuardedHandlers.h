#pragma once

#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QString>

#include <exception>
#include <utility>

// A handler run from the event loop must not let an error through Qt: the
// error is shown to the user and the handler ends there.
template <class F>
void RunShowingErrors(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const Exception &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
