#pragma once
// What the dialogs of the organisation manager share: an error raised in a
// handler is shown (with the place it passed, when given) and never leaves
// the handler, since no exception may cross the event loop or the library's
// entry points.

#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QString>

#include <exception>

template <class Handler>
bool RunHandler(Handler &&Body, const char16_t *Place = nullptr)
{
    QString message;
    try {
        Body();
        return true;
    } catch (const Exception &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (Place)
        message += QString::fromUtf16(Place);
    ShowError(message);
    return false;
}
