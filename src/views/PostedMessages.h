#pragma once
// Private messages that are posted rather than performed: they travel through
// the Qt event queue and are handled after the current command returns. The
// receiver is held by a guarded pointer and Qt drops the events of a receiver
// that is destroyed first, so a message never reaches a freed window. An
// object named in LParam may be gone by the time the message arrives: the
// event says so, and the receiver checks the object before using it.

#include "core/CmdTargets.h"

#include <QEvent>
#include <QPointer>

class QObject;
class QWidget;

class TPostedMessageEvent : public QEvent
{
public:
    TPostedMessageEvent(quint16 Msg, quint16 WParam, intptr_t LParam, bool LParamIsObject);
    static QEvent::Type EventType();

    TMessage Message;
    // LParam names a model object (a variant or a family) that must be checked.
    bool LParamIsObject;
};

// Queues the message for Receiver; nothing for a null receiver.
void PostMessageTo(QObject *Receiver, quint16 Msg, quint16 WParam, intptr_t LParam, bool LParamIsObject = false);

// Handles a posted message for Target when Event is one: the message is
// performed on Target, with LParam replaced by 0 when it named an object that
// IsLive no longer accepts. True when Event was a posted message.
bool DeliverPostedMessage(QEvent *Event, TCmdTarget *Target, bool (*IsLive)(TCmdTarget *Target, intptr_t LParam));

// The main window as the receiver of messages posted to it (the program sets
// it once its main window exists; tests set a stand-in). It handles the
// events with DeliverPostedMessage.
void SetMainForm(QWidget *MainForm);
QWidget *MainForm();
