/*
 * Carries a private message through the Qt event queue: PostMessageTo wraps it in an event, and
 * the receiver's event handler gives that event to DeliverPostedMessage, which performs it on a
 * target. The main form sits in a guarded pointer, so MainForm() answers null once the window is
 * destroyed.
 */
#include "views/PostedMessages.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
QPointer<QWidget> &MainFormRef()
{
    static QPointer<QWidget> form;
    return form;
}
} // namespace

TPostedMessageEvent::TPostedMessageEvent(quint16 Msg, quint16 WParam, intptr_t LParam, bool LParamIsObject)
    : QEvent(EventType()), LParamIsObject(LParamIsObject)
{
    Message.Msg = Msg;
    Message.WParam = WParam;
    Message.LParam = LParam;
}

QEvent::Type TPostedMessageEvent::EventType()
{
    // Registered on the first call and kept, so posting and delivery compare the same number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostMessageTo(QObject *Receiver, quint16 Msg, quint16 WParam, intptr_t LParam, bool LParamIsObject)
{
    const QPointer<QObject> receiver(Receiver);
    if (!receiver)
        return;
    // The event queue takes ownership of the event and deletes it.
    QCoreApplication::postEvent(receiver, new TPostedMessageEvent(Msg, WParam, LParam, LParamIsObject));
}

bool DeliverPostedMessage(QEvent *Event, TCmdTarget *Target, bool (*IsLive)(TCmdTarget *, intptr_t))
{
    if (Event->type() != TPostedMessageEvent::EventType())
        return false;
    auto *posted = static_cast<TPostedMessageEvent *>(Event);
    intptr_t lparam = posted->Message.LParam;
    // Without an IsLive function a named object counts as gone.
    if (posted->LParamIsObject && lparam != 0 && (!IsLive || !IsLive(Target, lparam)))
        lparam = 0;
    if (Target)
        Target->Perform(quint16(posted->Message.Msg), quint16(posted->Message.WParam), lparam);
    return true;
}

void SetMainForm(QWidget *Form)
{
    MainFormRef() = Form;
}

QWidget *MainForm()
{
    return MainFormRef();
}
