#pragma once
// The revenue window with one column per period: the tree of revenue rows
// under a root row that the deriving window sets (its family and row class
// too), the root painted in the header row. New rows take the class the
// window names and the eco flags of a revenue row; a row that can hold rows
// is the parent of a new one.

#include "views/IOPlanEcoForms.h"

class TIoSimpleGainForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TIoSimpleGainForm(TViewLink *AViewLink, quint16 AViewType,
                      const QString &DesignCaption = QStringLiteral("Выручка от реализации"));
    const char *ClassName() const override { return "TIoSimpleGainForm"; }

    TKvorItem *RootItem() const { return FRootItem; }

    QAction *miM12 = nullptr;
    QAction *miPlanIndex = nullptr;

    // ---- operations introduced, in the class's own order ----
    // The rows again from the root's tree (the window's update handler).
    void UpdateItemList();
    void miInsertClick();

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Статьи"); }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override;

protected:
    void FormCreate() override;

    TKvorItem *FRootItem = nullptr;
};
