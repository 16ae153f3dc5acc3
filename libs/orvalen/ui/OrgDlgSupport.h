#pragma once
// What the dialogs of the organisation manager share: an error raised in a
// handler is shown (with the place it passed, when given) and never leaves
// the handler, since no exception may cross the event loop or the library's
// entry points; and the rows of the enterprise card's grid.

#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QGridLayout>
#include <QLabel>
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

// A row of the card's grid: a caption with its field, and a second pair beside it.
inline void AddFieldPair(QWidget *Parent, QGridLayout *Grid, int &Row, const QString &Caption, QWidget *Field,
                         const QString &Caption2, QWidget *Field2)
{
    int column = 0;
    for (const auto &[caption, field] : {std::pair{Caption, Field}, std::pair{Caption2, Field2}}) {
        auto *label = new QLabel(caption, Parent);
        label->setBuddy(field);
        Grid->addWidget(label, Row, column++);
        Grid->addWidget(field, Row, column++);
    }
    ++Row;
}
