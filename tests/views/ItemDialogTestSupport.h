#pragma once
// Support of the item dialog tests: a small item tree in a fake variant, and
// the drivers of modal dialogs.

#include "common/ItemFixtures.h"
#include "common/ModalDrivers.h"
#include "core/DescItems.h"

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
