#include "assets/PayFamily.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPaymentFamily, TFamily)

namespace {

constexpr qint16 kSalaryGroup = 0;
constexpr qint16 kSalaryPaymentIdent = 2;

int GroupRank(qint16 Group)
{
    return Group == 4 ? 6 : Group == 0 ? 12000 : Group;
}

void CreateSalaryRow(TPaymentFamily *Family)
{
    TKvorObject *created = Family->CreateNewKvorObject(u"TSalaryPaymentItem"_s);
    auto *row = dynamic_cast<TSalaryPaymentItem *>(created);
    KVOR_ASSERT(row != nullptr, "TPaymentFamily.Create");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = kSalaryGroup;
    record.ItemIdentNo = kSalaryPaymentIdent;
    record.ItemFlags = kPaySalaryFlag;
    record.ItemOrder = 1;
    record.ItemImportFamily = Family->GetCostPriceFamilyNo();
    row->CreateParam(&record);
    row->Init(nullptr);
}

} // namespace

int CompareItemByGroup(TKvorObject *A, TKvorObject *B)
{
    auto *a = dynamic_cast<TItemStub *>(A);
    auto *b = dynamic_cast<TItemStub *>(B);
    KVOR_ASSERT(a != nullptr && b != nullptr, "CompareItemByGroup");
    const auto sign = [](qint64 d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    if (const int ga = GroupRank(a->GetGroupNo()), gb = GroupRank(b->GetGroupNo()); ga != gb)
        return sign(qint64(ga) - gb);
    if (a->GetOrder() != b->GetOrder())
        return sign(qint64(a->GetOrder()) - b->GetOrder());
    return sign(qint64(a->GetIdentNo()) - b->GetIdentNo());
}

TPaymentFamily::TPaymentFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kPaymentFamilyNo;
    FPriority = 67;
    SetOnCompareFunc(&CompareItemByGroup);
    // Files before version 14 kept no salary row; a new variant (no file
    // being read) counts as such a file.
    if (StreamFormatVersion < 14)
        CreateSalaryRow(this);
}

quint16 TPaymentFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != kInfoPaymentByPercent)
        return TFamily::GetInfo(Dst, Code, I, J);
    const quint8 letter = (quint32(I) & kPaySalaryFlag) != 0 ? kSalaryInAmountsOption : kTaxesInAmountsOption;
    Dst.Ref<bool>("TPaymentFamily.GetInfo(192)") = !GetAddOptions().Contains(letter);
    return Code;
}

void TPaymentFamily::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        if (FSalaryPayItem)
            FSalaryPayItem->Evaluate(FromIndex, ToIndex);
        SetModified(false);
    });
}

void TPaymentFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TPaymentFamily.CloneItems");
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!row)
            continue;
        if (auto *counterpart = dynamic_cast<TKvorItem *>(Dest->SearchObject(0, row->GetGroupNo(), row->GetIdentNo())))
            row->CloneTo(counterpart);
    }
}

void TPaymentFamily::Parse()
{
    RunInUpdate([&] {
        if (!FSalaryPayItem) {
            // A section made for a variant whose file did not hold it starts with its salary row.
            if (!FReadFromStream && !TFamily::FindItemWord(kSalaryGroup, kSalaryPaymentIdent))
                CreateSalaryRow(this);
            auto *salary = dynamic_cast<TSalaryPaymentItem *>(TFamily::FindItemWord(kSalaryGroup, kSalaryPaymentIdent));
            if (!salary)
                throw EDataObjError(
                    u"Раздел \"Условия оплаты\" варианта поврежден: нет строки \"Оплата труда\"."_s);
            FSalaryPayItem = salary;
        }
        FSalaryPayItem->Init(this);
        FreeRowsOfTaxesGone();
        Resort();
    });
}

void TPaymentFamily::FreeRowsOfTaxesGone()
{
    // The terms of a tax go with it. A plan made from its template for an
    // agricultural enterprise that pays the unified agricultural tax drops
    // the taxes it does not pay (the profit tax, the property tax) while the
    // template's payment rows of those taxes are still to be read; a row
    // whose section holds no tax of its key any more is freed, so that no
    // nameless row of nothing is shown or saved.
    for (int k = GetCount() - 1; k >= 0; --k) {
        auto *row = dynamic_cast<TTaxPaymentItem *>(GetItems(k));
        if (!row || row->MasterFamily() <= 0 || !SearchObject(row->MasterFamily(), 0, 0))
            continue;
        if (!SearchObject(row->MasterFamily(), row->GetGroupNo(), row->GetIdentNo()))
            delete row;
    }
}

void TPaymentFamily::LoadTailFromStream(TStream &Stream)
{
    TFamily::LoadTailFromStream(Stream);
    FReadFromStream = true;
    // Files before version 14 stored no salary row: it comes with the section.
    if (StreamFormatVersion > 0 && StreamFormatVersion < 14 && !TFamily::FindItemWord(kSalaryGroup, kSalaryPaymentIdent))
        CreateSalaryRow(this);
}

void TPaymentFamily::Resort()
{
    // Rows join the list at its end and take their keys after: sort anew.
    SetSorted(false);
    SetSorted(true);
}

void TPaymentFamily::SetPercentMode(quint32 KindFlag, bool ByPercent)
{
    if (KindFlag != kPaySalaryFlag && KindFlag != kPayTaxFlag)
        return;
    bool current = true;
    GetInfo(&current, kInfoPaymentByPercent, int(KindFlag), 0);
    if (current == ByPercent)
        return;
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TPaymentItem *>(GetItems(k));
        if (row && row->FlagSet(kPaySalaryFlag) == (KindFlag == kPaySalaryFlag))
            row->SetIsByPercentCalc(ByPercent);
    }
    TSysCharSet letter;
    letter.Include(KindFlag == kPaySalaryFlag ? kSalaryInAmountsOption : kTaxesInAmountsOption);
    if (TKvorObject *project = GetProject())
        project->IncludeAddOption(letter, !ByPercent);
    SetDirty(true);
}

void TPaymentFamily::AutoFill(quint32 KindFlag)
{
    if (KindFlag != kPaySalaryFlag && KindFlag != kPayTaxFlag)
        return;
    RunInUpdate([&] {
        SetPercentMode(KindFlag, true);
        for (int k = 0; k < GetCount(); ++k) {
            auto *row = dynamic_cast<TPaymentItem *>(GetItems(k));
            if (!row || row->FlagSet(kPaySalaryFlag) != (KindFlag == kPaySalaryFlag))
                continue;
            row->AutoPrognosis();
            row->Evaluate(1, GetRange());
        }
    });
}

bool TPaymentFamily::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmAutoPrognosis: AutoFill(quint32(M.LParam)); return true;
    case VmSetPaymentPercent: SetPercentMode(quint32(M.LParam), M.WParam != 0); return true;
    default: return TFamily::HandleMessage(M);
    }
}

TTaxPaymentItem *ProvidePaymentRow(TKvorItem *TaxRow)
{
    KVOR_ASSERT(TaxRow != nullptr, "ProvidePaymentRow");
    if (auto *found = dynamic_cast<TTaxPaymentItem *>(PaymentRowOf(TaxRow))) {
        found->Init(TaxRow);
        return found;
    }
    auto *family = dynamic_cast<TPaymentFamily *>(TaxRow->SearchObject(kPaymentFamilyNo, 0, 0));
    if (!family)
        throw EDataObjError(u"Налог \"%1\" не может получить условия оплаты: в варианте нет раздела \"Условия оплаты\"."_s
                                .arg(TaxRow->GetName()));
    auto *row = dynamic_cast<TTaxPaymentItem *>(family->CreateNewKvorObject(u"TTaxPaymentItem"_s));
    KVOR_ASSERT(row != nullptr, "ProvidePaymentRow");
    TEcoItemCreateStruct record;
    record.ItemGroupNo = TaxRow->GetGroupNo();
    record.ItemIdentNo = TaxRow->GetIdentNo();
    record.ItemEcoFlags.Include(efTAX);
    if (TaxRow->EcoFlagSet(efDELETED))
        record.ItemEcoFlags.Include(efDELETED);
    record.ItemImportFamily = TaxRow->GetFamilyNo();
    record.ItemOrder = TaxRow->GetOrder();
    row->CreateParam(&record);
    row->Init(TaxRow);
    if (family->Sorted())
        family->Resort();
    return row;
}
