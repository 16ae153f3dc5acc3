/*
 * Moves investments put into service out of the investment family and rebuilds the fixed-assets
 * rows to match. The first pass walks the investment rows and creates an asset or subtotal for
 * those that qualify, copying depreciation rates from the former asset rows. The second pass
 * renames, replaces or deletes the asset rows themselves. The order matters, because the second
 * pass deletes the rows the rates are read from. The entry point at the end finds the partner
 * family and passes the two in the right order, whichever was given.
 */
#include "assets/OldInvestConversions.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;

void ConvertOldInvestments(TTreeFamily *Invest, TTreeFamily *Funds)
{
    KVOR_ASSERT(Invest != nullptr && Funds != nullptr, "ConvertOldInvestments");
    const int range = Funds->GetRange();
    // A missing row is an error that names the place and the ident sought, so callers use the
    // result without a null check.
    const auto fundsRow = [&](qint16 Ident, const char *Place) {
        TKvorItem *row = Funds->TTreeFamily::FindItemWord(kFundsGroup, Ident);
        if (!row)
            throw EAssertionFailed(QStringLiteral("Assertion failure (%1: no row (%2, %3))")
                                       .arg(QLatin1StringView(Place))
                                       .arg(kFundsGroup)
                                       .arg(Ident));
        return row;
    };
    const auto create = [&](TFamily *Family, const QString &Class, TFundsItemCreateStruct &Record) {
        auto *row = dynamic_cast<TKvorItem *>(Family->CreateNewKvorObject(Class));
        KVOR_ASSERT(row != nullptr, "ConvertOldInvestments");
        row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
        return row;
    };
    const auto takeRates = [&](TKvorItem *Row) {
        if (!Row->FlagSet(kFundsDepreciable))
            return;
        // The rates stood in a separate row whose ident is the parent's plus 2: an asset under 300
        // takes them from row 302. A row without the depreciable flag is left alone.
        TKvorItem *former = fundsRow(qint16(Row->GetParentIdentNo() + 2), "ConvertOldInvestments");
        for (int i = 1; i <= range; ++i)
            Row->SetData(KindOf(former, i, 2), i, 2);
    };

    // Rows are taken in a list first: new rows join the families in their sorted places.
    const auto rowsOf = [](TFamily *Family) {
        // The list holds plain pointers, so a pass may delete the row it stands on but must not
        // touch that row afterwards.
        std::vector<TKvorItem *> rows;
        for (int k = Family->GetCount() - 1; k >= 0; --k)
            if (auto *row = dynamic_cast<TKvorItem *>(Family->GetItems(k)))
                rows.push_back(row);
        return rows;
    };
    for (TKvorItem *row : rowsOf(Invest)) {
        // System rows and groups from 24000 up stay in the investment family unchanged.
        if (row->FlagSet(kFundsSystem) || row->GetGroupNo() >= 24000)
            continue;
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        if (row->GetGroupNo() == 0) {
            // A group 0 row with nothing in kind 12 of the opening column has nothing to carry
            // over and is dropped.
            if (KindOf(row, 0, 12).IsZero()) {
                delete row;
                continue;
            }
            row->TKvorItem::SetFlags(row->GetFlags() | kFundsFixedAsset);
            row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            const qint16 ident = row->GetIdentNo();
            // The asset is named after the row with the investment's ident, which also becomes its
            // parent. Ident 600 needs the singular ending, the others the plural.
            record.ItemName = fundsRow(ident, "ConvertOldInvestments")->GetName() +
                              (ident == 600 ? u", вводимое в действие"_s : u", вводимые в действие"_s);
            record.ItemParentGroupNo = kFundsGroup;
            record.ItemParentIdentNo = ident;
            record.ItemFlags = 0xC0000;
            record.ItemOptions = TItemOptions{pioMainWork};
            record.ItemOrder = 2;
            record.ItemIDate = 0;
            takeRates(create(Funds, u"TNewFundsItem"_s, record));
            continue;
        }
        row->AskParam(static_cast<TKvorCreateStruct *>(&record));
        if (row->FlagSet(kFundsGroupRow)) {
            // Of the group rows, ident 100 alone gets a subtotal among the assets, ordered behind
            // the existing rows; each group row then leaves the investment family.
            if (row->GetIdentNo() == 100) {
                record.ItemParentGroupNo = kFundsGroup;
                record.ItemOptions = TItemOptions{pioMainWork};
                record.ItemOrder = Funds->GetCount() + 100;
                create(Funds, u"TSubTotalFundsItem"_s, record);
            }
            delete row;
            continue;
        }
        // Rows under parent 100 keep the parent group their record came with; the others are hung
        // under the main assets group.
        if (record.ItemParentIdentNo != 100)
            record.ItemParentGroupNo = kFundsGroup;
        record.ItemOptions = TItemOptions{pioMainWork};
        record.ItemOrder += 2;
        record.ItemIDate = 0;
        TKvorItem *asset = create(Funds, u"TNewFundsItem"_s, record);
        // The investment row stays but loses its parent. The record was filled before this, so the
        // new asset still has the old parent ident, which takeRates needs.
        row->SetParentIdentNo(0);
        takeRates(asset);
    }

    for (TKvorItem *row : rowsOf(Funds)) {
        if (row->GetGroupNo() != kFundsGroup)
            continue;
        const qint16 ident = row->GetIdentNo();
        if (row->FlagSet(kFundsSystem)) {
            row->SetName(u"Основные средства, всего"_s);
        } else if (ident % 100 == 0) {
            TFundsItemCreateStruct record;
            KvorInitFundsItemCreateStruct(&record);
            // The parameters are taken before the old row is deleted, and the subtotal is created
            // after it, so that two rows with the same ident never stand in the family together.
            row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            record.ItemFlags |= kFundsGroupRow;
            record.ItemOptions = TItemOptions{pioMainWork};
            if (ident == 900)
                record.ItemParentGroupNo = kFundsGroup;
            else
                record.ItemFlags |= kFundsFixedAsset;
            delete row;
            create(Funds, u"TSubTotalFundsItem"_s, record);
        } else if (ident % 100 == 2) {
            delete row;
        } else if (ident % 100 == 1) {
            // Row 301, for example, takes its name from row 300. That row may already have been
            // replaced by a subtotal, which is found under the same ident.
            auto *asset = dynamic_cast<TCustomFundsItem *>(row);
            row->SetName(fundsRow(qint16(ident - 1), "ConvertOldInvestments")->GetName() + u" на балансе предприятия"_s);
            row->TKvorItem::SetFlags(row->GetFlags() | kFundsFixedAsset);
            // An asset counts as for sale when its kind 6 values over all periods do not add up to
            // zero.
            Currency sold;
            for (int i = 1; i <= range; ++i)
                sold += KindOf(row, i, 6);
            if (asset)
                asset->SetOptions(sold.IsZero() ? TItemOptions{pioMainWork} : TItemOptions{pioMainWork, pioForSale});
        }
    }
}

namespace {

// Whether Object is of the class so named or of a class derived from it.
bool OfKvorClassNamed(TKvorObject *Object, const char *Name)
{
    // The walk goes up the parent classes by name; a null object matches nothing.
    for (TKvorObjectClass c = Object ? Object->KvorClassType() : nullptr; c; c = c->Parent)
        if (std::strcmp(c->Name, Name) == 0)
            return true;
    return false;
}

TTreeFamily *TreeFamilyNamed(TKvorObject *Object, const char *Name)
{
    return OfKvorClassNamed(Object, Name) ? dynamic_cast<TTreeFamily *>(Object) : nullptr;
}

} // namespace

// When the partner is absent or of another class, nothing is converted and no error is raised.
void ConvertOldInvestmentsWith(TTreeFamily *Family)
{
    if (OfKvorClassNamed(Family, "TInvestFamily")) {
        if (TTreeFamily *funds = TreeFamilyNamed(Family->SearchObject(kFundsFamilyNo, 0, 0), "TFundsFamily"))
            ConvertOldInvestments(Family, funds);
    } else if (OfKvorClassNamed(Family, "TFundsFamily")) {
        if (TTreeFamily *invest = TreeFamilyNamed(Family->SearchObject(kInvestFamilyNo, 0, 0), "TInvestFamily"))
            ConvertOldInvestments(invest, Family);
    }
}
