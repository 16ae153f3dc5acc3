#pragma once
// Support of the item dialog tests: a small item tree in a fake variant, and a
// driver that acts on a modal dialog once its event loop runs (so no test ever
// waits on a dialog nobody closes).

#include "common/ItemFixtures.h"
#include "core/DescItems.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Items with a name and an item flag set, added under a parent in the order made.
struct ItemDialogTree {
    FakeProject project;
    TestTreeFamily *family = new TestTreeFamily(&project, 21);
    qint16 nextIdent = 256;

    ItemDialogTree() { RegisterItemFixtureClasses(); }

    // An ident of -1 takes the next free user ident.
    TCustomHeaderItem *Add(TKvorItem *parent, const QString &name, TEcoFlags flags = {}, qint16 group = 1,
                           qint16 ident = -1, TKvorHostObject *owner = nullptr)
    {
        auto *item = new TCustomHeaderItem(owner ? owner : family);
        item->SetGroupNo(group);
        item->SetIdentNo(ident >= 0 ? ident : nextIdent++);
        item->SetName(name);
        item->SetEcoFlags(flags);
        if (parent)
            item->SetParent(parent);
        return item;
    }
};

// Types text key by key; QTest's own typing takes Latin-1 letters only.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs drive on the modal dialog of class Dialog as soon as it is shown; a
// dialog the driver leaves open is cancelled so that the test goes on.
template <class Dialog>
void WhenModal(std::function<void(Dialog *)> drive)
{
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = dynamic_cast<Dialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected class";
            if (modal)
                modal->close();
            return;
        }
        QApplication::setActiveWindow(dialog);
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
