#pragma once
// Family 11 of a fact variant: the reported use of profit. Files before
// format 35 kept it; it is read from them and shown, but never written back
// and it computes nothing. Rows the user adds get idents from 256 up.

#include "core/Families.h"

class TUseProfitFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TUseProfitFamily)

public:
    explicit TUseProfitFamily(TKvorHostObject *AOwner);

    // ---- inherited operations answered here ----
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &) override {}
    // Code 663: whether the subtree of the row (I, J) holds a user row.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadTailFromStream(TStream &Stream) override;
    bool IsStreamed() override { return false; }
    void Reorder(int &) override {}
    void Evaluate(int, int) override {}
    void JoinTo(TJoinStruct *P) override;
    qint16 GetNextUserIdent(qint16 Mask) override;
    // Only puts the rows of an old file under their parents, as the window
    // shows them; nothing is computed.
    void Parse() override { ParseList(); }
    bool CanJoin() override { return true; }
};
