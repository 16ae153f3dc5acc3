#pragma once
// The main partner row stands for one partner as a whole: it carries the
// partner record, has the partner's rows of every status as children and
// answers the partner's cash flows (receipts from it as a customer, payments
// to it as a supplier or investor, and their balance). The total row is the
// parent of every main partner row; it is neither in the family's list nor
// stored.
//
// A main row has no values of its own. Its key is (0, partner identity), the
// catch-all partner's (0, -2), and the catch-all partner sorts last.

#include "core/KvorItems.h"
#include "partners/PartnerLists.h"

class TMainPartnerItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TMainPartnerItem)

public:
    explicit TMainPartnerItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, 0) {}
    ~TMainPartnerItem() override;

    TPartnerDef *PartnerDef() const { return FPartnerDef; }

    // P is the partner record (TPartnerDef *); nothing for null.
    void Init(void *P) override;
    int GetLIdent() override { return FPartnerDef ? FPartnerDef->PartnerId : 0; }
    QString GetName() override { return FPartnerDef ? FPartnerDef->Name : QString(); }
    // The name belongs to the record.
    void SetName(const QString &) override {}
    void GetData(Currency &AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    void Bind(TPartnerDef *Def);

    TPartnerDef *FPartnerDef = nullptr;
};

class TTotalPartnerItem : public TMainPartnerItem
{
    KVOR_OBJECT_CLASS(TTotalPartnerItem)

public:
    explicit TTotalPartnerItem(TKvorHostObject *AOwner);

    void Init(void *P) override;
    bool IsStreamed() override { return false; }

private:
    TPartnerDef FItemDef;
};

// The partner list of the family that owns Item (info code 655); null when none.
TPartnersList *PartnerListOf(TKvorObject *Family);
