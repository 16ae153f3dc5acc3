/*
 * Stores the figures of an exchange file in a variant's rows, period block by period block.
 * ImportActivityData picks a route by kind of activity; the route first has the description
 * readers make or code the rows, then maps a file date to the variant's date index and passes that
 * block's sections through ForEachRecord, a row lookup by code and StoreField. The file object is
 * a shared cursor: the section selected and the record split last decide what Field returns. Bad
 * lines go to the protocol and are skipped, while an exception that no section catches ends the
 * import with a FailReason.
 */
#include "exchange/ImportActivities.h"

#include "core/CalcTypes.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "economics/GainItems.h"
#include "economics/LinkedObjects.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "exchange/ImportDescriptions.h"
#include "exchange/ImportUtils.h"
#include "shell/Projects.h"

#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// Production also covers etAGRO. The value decides which sections a route reads, which fields it
// takes from them and which wording its protocol lines use.
enum class TActivity { Production, Trade, Service, Other };

// The links of the cost rows by the ident of their product, so that a norm
// line finds its link without a walk over the row's links: the first link of
// the list with that product, as the rows' GetMasterItems finds it. A list's
// links are taken at the first lookup and again after any change of the list
// but a link the importer added at its end (Added).
class TNormLinks
{
public:
    // Returns null when no link of the list has the product. The answer is a plain pointer into
    // the list, so it holds only as long as the link itself does.
    TSlaveLinkedObject *Find(TMasterObject *List, qint16 Ident)
    {
        // A list seen for the first time gets an entry with Count -1, which no real count equals,
        // so the test below takes its links.
        TLinks &links = m_lists[List];
        // Count and generation are both compared, so a change that leaves the number of links the
        // same still leads to a fresh take.
        if (links.Count != List->GetCount() || links.Generation != List->ListGeneration()) {
            links.ByIdent.clear();
            // Walking from the front with try_emplace keeps the first link of a product when the
            // list holds several; list members of another class are passed over.
            for (int i = 0; i < List->GetCount(); ++i)
                if (auto *link = dynamic_cast<TSlaveLinkedObject *>(List->GetItems(i)))
                    links.ByIdent.try_emplace(link->GetMasterIdent(), link);
            links.Count = List->GetCount();
            links.Generation = List->ListGeneration();
        }
        const auto found = links.ByIdent.find(Ident);
        return found == links.ByIdent.end() ? nullptr : found->second;
    }
    // Link was just made in List, which held Count links before and was
    // looked up since its last change.
    void Added(TMasterObject *List, int Count, TSlaveLinkedObject *Link)
    {
        // A list that was never looked up has nothing to keep in step; the first Find will take
        // the new link with the others.
        const auto links = m_lists.find(List);
        if (links == m_lists.end())
            return;
        TLinks &taken = links->second;
        // The quick update is valid only if exactly one link was appended. With Count 3 the list
        // must now hold 4 and have Link at index 3; otherwise -1 makes the next Find take the list
        // again.
        if (taken.Count != Count || List->GetCount() != Count + 1 || List->GetItems(Count) != Link) {
            taken.Count = -1;
            return;
        }
        // An earlier link with the same product keeps its place, which matches what a full walk
        // from the front would give.
        taken.ByIdent.try_emplace(Link->GetMasterIdent(), Link);
        taken.Count = Count + 1;
        // Read after the append. With the old generation the next Find would see a changed list
        // and walk it again, and the saving would be lost.
        taken.Generation = List->ListGeneration();
    }

private:
    // The links of one list as last taken. The pointers are not owned here, and Count and
    // Generation tell whether they still match the list.
    struct TLinks {
        quint64 Generation = 0;
        int Count = -1; // -1: not taken
        std::unordered_map<qint16, TSlaveLinkedObject *> ByIdent;
    };
    std::unordered_map<TMasterObject *, TLinks> m_lists;
};

// One period's data: the file, the variant's scale and the date index, and
// the lookups of the import.
struct TPeriod {
    // TPeriod holds references to objects of the calling import function, so it must not outlive
    // that call.
    TFEDFile &File;
    // Handed to StoreField as the factor of the fields that depend on the variant's scale; other
    // fields pass 1.
    double Scale;
    // Number counts the file's dates and D the variant's, so the two can differ: Number selects
    // what is read, D where it is stored.
    int Number; // 1-based, the file's period block
    int D;      // the variant's date index of the period's end
    TFEDRowCodes &Codes;
    TNormLinks &Links;
};

// Runs Body over the records of a section of the period; a record with a
// field count Fits refuses, or without a code, is a protocol line.
template <class FitsF, class BodyF>
void ForEachRecord(TPeriod &P, const QString &Name, FitsF &&Fits, BodyF &&Body)
{
    // A section missing from this block is passed over without a protocol line, so callers can ask
    // for optional sections freely.
    TFEDFile &f = P.File;
    if (!f.GetSection(Name, P.Number, false))
        return;
    for (int r = 0; r < f.RecordsCount(); ++r) {
        // Body reads its fields from the record split here. It must not select another section,
        // because the loop goes on asking the same file object for its count and records.
        f.DivideIntoValues(r);
        if (!Fits(f.FieldsCount())) {
            // The line number is already part of the text, so 0 is passed as the separate line
            // argument.
            f.AddError(u"Строка %1 содержит недопустимое число полей"_s.arg(f.GetNumRow(r)), 0);
            continue;
        }
        if (!TFEDFile::IsGiven(f.Field(0))) {
            f.AddError(u"Не задан код статьи"_s, f.GetNumRow(r));
            continue;
        }
        Body(r);
    }
}

// Makes the field-count test for ForEachRecord. N is captured by value because the test is used
// after this function has returned.
auto Exactly(int N)
{
    return [N](int Count) { return Count == N; };
}

// Used for sections with optional trailing fields; the bodies then rely on StoreField to pass over
// a field the record lacks.
auto AtLeast(int N)
{
    return [N](int Count) { return Count >= N; };
}

// A row found by its code, or a protocol line.
TKvorItem *RowByCode(TPeriod &P, int r, TFamily *Family, qint16 Mask, const QString &Code)
{
    // The null result has already been reported here, so a caller just skips the record and must
    // not add a second protocol line.
    TFEDFile &f = P.File;
    TKvorItem *row = P.Codes.Find(Family, Mask, Code);
    if (!row)
        f.AddError(kNotFound.arg(Code), f.GetNumRow(r));
    return row;
}

// Stores field Idx of record R when it is there; an empty field stores 0
// unless Skip says such a field is not stored.
void StoreField(TFEDFile &f, int R, TKvorItem *Row, int Idx, int D, int Kind, double Factor, bool SkipEmpty)
{
    // A field beyond the end of the record leaves the cell as it was. That differs from a field
    // that is present but empty, which overwrites the cell unless SkipEmpty is set.
    if (Idx >= f.FieldsCount())
        return;
    if (SkipEmpty && !TFEDFile::IsGiven(f.Field(Idx)))
        return;
    Row->SetData(FEDFieldValue(f, R, Idx, Factor), D, Kind);
}

// Stores field 2 as data kind 1 unscaled and field 1 as kind 0 with the scale, both skipped when
// empty. An exception ends this section with a protocol line, and the import goes on with the next
// one.
void ImportPayrollSection(TFamily *Costs, TPeriod &P)
{
    TFEDFile &f = P.File;
    try {
        ForEachRecord(P, u"ФЗП"_s, AtLeast(2), [&](int r) {
            TKvorItem *row = P.Codes.Find(Costs, 6, f.Field(0));
            // An existing row without the payroll flag is reported just like an unknown code, so
            // this section cannot write into other cost rows.
            if (!row || !row->FlagSet(kItemPayroll)) {
                f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
                return;
            }
            if (f.FieldsCount() >= 3)
                StoreField(f, r, row, 2, P.D, 1, 1, true);
            // Field 2 is stored by now. Field 1 is left out for a row outside group 4 whose costs
            // are per unit, a mode that ImportNorms may have set earlier in the same period.
            const TVarExpenses mode = row->DoGetInTotal();
            if (row->GetGroupNo() != 4 && (mode == meFORUNIT || mode == meFOREACH))
                return;
            StoreField(f, r, row, 1, P.D, 0, P.Scale, true);
        });
    } catch (const std::exception &e) {
        f.AddError(ErrorText(e), 0);
    }
}

// Takes two-field records and stores field 1 as data kind 0. Unlike the payroll section it also
// stores an empty field, as 0. An exception costs the rest of this section, not the import.
void ImportCostsSection(TFamily *Costs, TPeriod &P)
{
    TFEDFile &f = P.File;
    try {
        ForEachRecord(P, u"Затраты"_s, Exactly(2), [&](int r) {
            TKvorItem *row = RowByCode(P, r, Costs, 6, f.Field(0));
            if (!row)
                return;
            const TVarExpenses mode = row->DoGetInTotal();
            // The exception is narrow: group 2, directly under row 51, and per-unit costs. Other
            // rows take the file's total whatever their mode.
            if (row->GetGroupNo() == 2 && row->GetParentIdentNo() == 51 && (mode == meFORUNIT || mode == meFOREACH))
                return;
            StoreField(f, r, row, 1, P.D, 0, P.Scale, false);
        });
    } catch (const std::exception &e) {
        f.AddError(ErrorText(e), 0);
    }
}

// The link that carries the norm of a cost row per unit of a product: the
// row's own for the product when it has one, else a new one; the row's
// top cost group is switched to per-unit costs.
TDependentItem *NormLink(TFamily *Costs, TKvorItem *Row, TGainItem *Product, bool Production, TNormLinks &Links)
{
    // A row of another class, or one without a list of links, gives null, which ImportNorms
    // reports as a code not found.
    auto *expense = dynamic_cast<TExpensesItem *>(Row);
    if (!expense || !expense->GetMasterList())
        return nullptr;
    TMasterObject *list = expense->GetMasterList();
    // The variable cost and material rows look among their links for one of
    // the product (GetMasterItems); other rows have none to offer.
    const auto existing = [&]() -> TDependentItem * {
        if (!dynamic_cast<TVarExpenseItem *>(Row) && !dynamic_cast<TMaterialExpensesItem *>(Row))
            return nullptr;
        return dynamic_cast<TDependentItem *>(Links.Find(list, Product->GetIdentNo()));
    };
    const TVarExpenses mode = Row->DoGetInTotal();
    // The walk sets the parent of each row it passes and switches the row it ends at. Production
    // climbs until a row flagged as top of its group; other kinds take one step. A production row
    // 300 under 260 under top row 7 thus switches 7, while for a service its direct parent 260
    // would be switched.
    if (mode != meFORUNIT && mode != meFOREACH) {
        TKvorItem *current = Row;
        do {
            // Parents are looked up in group 2. If one is missing the walk stops with null before
            // any mode is changed, and no link is made.
            TKvorItem *parent = ItemOf(Costs->FindItemWord(2, current->GetParentIdentNo()));
            if (!parent)
                return nullptr;
            current->SetParent(parent);
            current = parent;
        } while (Production && !current->FlagSet(kItemTopOfGroup));
        current->DoSetInTotal(meFORUNIT);
    }
    // A later period, or a repeated line, finds the link made earlier and adds its value there
    // instead of making a second link for the same product.
    if (TDependentItem *link = existing())
        return link;
    // Must be read before the link is constructed in the list; Added compares the count before
    // with the count after.
    const int count = list->GetCount();
    TDependentItem *link = Production ? new TProductSlaveItem(list) : new TDependentItem(list);
    Product->AddSlaveObject(link);
    link->Init(Product);
    // Comes after the link is tied to the product, because Added files it under the link's master
    // ident.
    Links.Added(list, count, link);
    return link;
}

// "Нормативы" and "ФЗП_Нормативы" of one period.
void ImportNorms(TFamily *Products, TFamily *Costs, TPeriod &P, bool Payroll, TActivity Kind)
{
    // A line holds a product code, a cost row code and optionally the norm. The loop is written
    // out instead of using ForEachRecord because two codes are required and each has its own
    // message.
    TFEDFile &f = P.File;
    const bool production = Kind == TActivity::Production;
    const QString section = Payroll ? u"ФЗП_Нормативы"_s : u"Нормативы"_s;
    if (!f.GetSection(section, P.Number, false))
        return;
    for (int r = 0; r < f.RecordsCount(); ++r) {
        f.DivideIntoValues(r);
        const int line = f.GetNumRow(r);
        if (f.FieldsCount() < 2) {
            f.AddError(u"Строка %1 содержит недопустимое число полей"_s.arg(line), 0);
            continue;
        }
        if (!TFEDFile::IsGiven(f.Field(0))) {
            f.AddError(production ? u"Не задан код продукции"_s : u"Не задан код услуги"_s, line);
            continue;
        }
        if (!TFEDFile::IsGiven(f.Field(1))) {
            f.AddError(Payroll ? u"Не задан код группы работников"_s : u"Не задан код статьи переменных затрат"_s,
                       line);
            continue;
        }
        // The cast of a null row is null as well, so an unknown code and a row that is no
        // TGainItem end in the same protocol line.
        auto *product = dynamic_cast<TGainItem *>(P.Codes.Find(Products, 1, f.Field(0)));
        if (!product) {
            f.AddError(kNotFound.arg(f.Field(0)), line);
            continue;
        }
        TKvorItem *row = P.Codes.Find(Costs, 2, f.Field(1));
        // Payroll norms need the payroll flag and a TVarExpenseItem. Other norms need a
        // TMaterialExpensesItem when the row is flagged as material, else a TVarExpenseItem. These
        // are the two classes among whose links NormLink looks for an existing one.
        const bool fits = row && (Payroll ? row->FlagSet(kItemPayroll) && dynamic_cast<TVarExpenseItem *>(row)
                                          : (row->FlagSet(kItemMaterial) ? dynamic_cast<TMaterialExpensesItem *>(row) != nullptr
                                                                         : dynamic_cast<TVarExpenseItem *>(row) != nullptr));
        if (!fits) {
            f.AddError((Payroll ? u"Не найдена группа рабочих с кодом <%1>"_s : kNotFound).arg(f.Field(1)), line);
            continue;
        }
        TDependentItem *link = NormLink(Costs, row, product, production, P.Links);
        if (!link) {
            f.AddError(kNotFound.arg(f.Field(1)), line);
            continue;
        }
        // A line of two fields still makes the link and switches the group, but stores no value.
        // Payroll norms take the variant's scale, the others do not.
        if (f.FieldsCount() >= 3)
            link->SetValue(FEDFieldValue(f, r, 2, Payroll ? P.Scale : 1).ToDouble(), P.D, 0);
    }
}

void ImportMaterialSections(TFamily *Costs, TPeriod &P)
{
    TFEDFile &f = P.File;
    // Shared by the sections below: accepts a row of the costs only with the material flag, and
    // reports the code otherwise.
    const auto material = [&](int r) -> TKvorItem * {
        TKvorItem *row = P.Codes.Find(Costs, 2, f.Field(0));
        if (!row || !row->FlagSet(kItemMaterial)) {
            f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
            return nullptr;
        }
        return row;
    };
    // Each section here stores field 2 unscaled, with an empty field becoming 0, and field 1 with
    // the scale, where an empty field leaves the cell alone. The sections differ in the pair of
    // data kinds they write.
    ForEachRecord(P, u"Приобретение"_s, AtLeast(2), [&](int r) {
        if (TKvorItem *row = material(r)) {
            StoreField(f, r, row, 2, P.D, 5, 1, false);
            StoreField(f, r, row, 1, P.D, 4, P.Scale, true);
        }
    });
    ForEachRecord(P, u"Ресурсы"_s, AtLeast(2), [&](int r) {
        if (TKvorItem *row = material(r)) {
            // Field 2 is stored only while the row's costs are given in total or have no mode;
            // with per-unit costs just field 1 is taken.
            const TVarExpenses mode = row->DoGetInTotal();
            if (mode == meINTOTAL || mode == veNONE)
                StoreField(f, r, row, 2, P.D, 1, 1, false);
            StoreField(f, r, row, 1, P.D, 0, P.Scale, true);
        }
    });
    ForEachRecord(P, u"МР_реализация"_s, AtLeast(2), [&](int r) {
        if (TKvorItem *row = material(r)) {
            StoreField(f, r, row, 2, P.D, 11, 1, false);
            StoreField(f, r, row, 1, P.D, 10, P.Scale, true);
        }
    });
    // Read from the first block alone and written at date index 0 instead of P.D.
    if (P.Number == 1)
        ForEachRecord(P, u"Ресурсы_Запасы"_s, AtLeast(2), [&](int r) {
            if (TKvorItem *row = material(r)) {
                StoreField(f, r, row, 2, 0, 38, 1, false);
                StoreField(f, r, row, 1, 0, 37, P.Scale, true);
            }
        });
}

// Serves production, service and other activities. A variant without a products or costs family is
// no error here: the sections that need the missing family are left out.
bool ImportEconomicActivity(TProject *V, TFEDImportContext &Ctx, TActivity Kind)
{
    TFEDFile &f = Ctx.File;
    auto *products = dynamic_cast<TFamily *>(V->SearchObject(2, 0, 0));
    auto *costs = dynamic_cast<TFamily *>(V->SearchObject(1, 0, 0));
    const bool production = Kind == TActivity::Production;
    // The description readers come first since the data sections find rows by the codes they set.
    // The staff and material readers give the starting counts, and the two cost readers raise them
    // by reference; a count left at zero later skips its sections.
    const int count = ImportProductDescriptions(V, Ctx);
    int payroll = production && Ctx.FEDFileVersion < FEDVersion20 ? 0 : ImportStaffDescriptions(costs, Ctx);
    int materials = production ? ImportMatResourceDescriptions(costs, Ctx) : 0;
    ImportDirectCostDescriptions(costs, Ctx, payroll, materials);
    ImportIndirectCostDescriptions(costs, Ctx, payroll);
    const double scale = V->GetScaleValue();
    // One set of links serves all periods, so the norms of the second and later blocks reuse the
    // lookups of the first.
    TNormLinks links;
    // Blocks count from 1 and Dates from 0, hence i - 1. A date the variant does not have drops
    // its whole block without a protocol line.
    for (int i = 1; i <= f.Dates.size(); ++i) {
        const int d = V->IndexOfDate(f.Dates.at(i - 1));
        if (d < 0)
            continue;
        TPeriod P{f, scale, i, d, Ctx.Codes, links};
        if (count > 0 && products) {
            const auto product = [&](int r) { return RowByCode(P, r, products, 1, f.Field(0)); };
            if (production)
                ForEachRecord(P, u"Производство"_s, Exactly(2), [&](int r) {
                    if (TKvorItem *row = product(r))
                        StoreField(f, r, row, 1, d, 3, 1, false);
                });
            ForEachRecord(P, u"Реализация"_s, AtLeast(2), [&](int r) {
                TKvorItem *row = product(r);
                if (!row)
                    return;
                // Field 2 is not taken for other activities; field 1 is stored for the three
                // kinds, and an empty one leaves the cell alone.
                if (Kind != TActivity::Other && f.FieldsCount() >= 3)
                    StoreField(f, r, row, 2, d, 1, 1, false);
                StoreField(f, r, row, 1, d, 0, scale, true);
            });
            if (production && i == 1)
                ForEachRecord(P, u"Продукция_Запасы"_s, Exactly(3), [&](int r) {
                    if (TKvorItem *row = product(r))
                        StoreField(f, r, row, 2, 0, 7, 1, false);
                });
        }
        // Norms must precede payroll and costs: NormLink can switch a group to per-unit costs, and
        // the later sections look at that mode before storing totals.
        if (products && costs) {
            if (production)
                ImportNorms(products, costs, P, false, Kind);
            if (Kind != TActivity::Other)
                ImportNorms(products, costs, P, true, Kind);
        }
        if (costs && materials > 0) {
            if (production)
                ImportMaterialSections(costs, P);
            else
                ForEachRecord(P, u"Ресурсы"_s, AtLeast(2), [&](int r) {
                    TKvorItem *row = RowByCode(P, r, costs, 2, f.Field(0));
                    // Outside production, resource lines belong to rows under 91, the parent the
                    // direct cost reader gives them. RowByCode has reported a missing row already,
                    // so only a row found elsewhere is reported here.
                    if (row && row->GetParentIdentNo() == 91)
                        StoreField(f, r, row, 1, d, 0, scale, true);
                    else if (row)
                        f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
                });
        }
        if (costs) {
            if (payroll > 0)
                ImportPayrollSection(costs, P);
            ImportCostsSection(costs, P);
        }
    }
    return true;
}

// The trade route has no norms or material sections. A file older than FEDVersion20 counts as
// imported with nothing read.
bool ImportTradeActivity(TProject *V, TFEDImportContext &Ctx)
{
    if (Ctx.FEDFileVersion < FEDVersion20)
        return true;
    TFEDFile &f = Ctx.File;
    auto *goods = dynamic_cast<TFamily *>(V->SearchObject(35, 0, 0));
    auto *costs = dynamic_cast<TFamily *>(V->SearchObject(1, 0, 0));
    // A missing family throws here, and ImportActivityData turns the exception into the FailReason
    // of the whole import.
    if (!goods)
        throw EDataObjError(u"В варианте нет раздела товаров"_s);
    if (!costs)
        throw EDataObjError(u"В варианте нет раздела затрат"_s);
    const int count = ImportGoodsDescriptions(goods, Ctx);
    int payroll = ImportStaffDescriptions(costs, Ctx);
    ImportIndirectCostDescriptions(costs, Ctx, payroll);
    const double scale = V->GetScaleValue();
    TNormLinks links;
    for (int i = 1; i <= f.Dates.size(); ++i) {
        const int d = V->IndexOfDate(f.Dates.at(i - 1));
        if (d < 0)
            continue;
        TPeriod P{f, scale, i, d, Ctx.Codes, links};
        if (count > 0) {
            const auto row = [&](int r) { return RowByCode(P, r, goods, 1, f.Field(0)); };
            // Stored one date index before the block's own, so a block whose date has index 4
            // writes to index 3.
            ForEachRecord(P, u"Склад"_s, Exactly(2), [&](int r) {
                if (TKvorItem *item = row(r))
                    StoreField(f, r, item, 1, d - 1, 7, 1, false);
            });
            ForEachRecord(P, u"Товары_Закупка"_s, Exactly(2), [&](int r) {
                if (TKvorItem *item = row(r))
                    StoreField(f, r, item, 1, d, 5, 1, false);
            });
            ForEachRecord(P, u"Товары_Реализация"_s, AtLeast(2), [&](int r) {
                TKvorItem *item = row(r);
                if (!item)
                    return;
                if (f.FieldsCount() >= 3)
                    StoreField(f, r, item, 2, d, 1, 1, true);
                // Field 3 is taken from records of exactly four fields and stored as 0 when empty,
                // unlike fields 1 and 2.
                if (f.FieldsCount() == 4)
                    StoreField(f, r, item, 3, d, 4, scale, false);
                StoreField(f, r, item, 1, d, 0, scale, true);
            });
        }
        if (payroll > 0)
            ImportPayrollSection(costs, P);
        ImportCostsSection(costs, P);
    }
    return true;
}

} // namespace

bool HasActivityImporter(int ActivityCode)
{
    // The kinds listed here must match the switch in ImportActivityData; a kind added to just one
    // of them would be offered and then refused, or supported and never offered.
    switch (CalcTypeFromActivityCode(ActivityCode)) {
    case etPRODUCTION:
    case etAGRO:
    case etTRADE:
    case etSERVICE:
    case etOTHER:
        return true;
    default:
        return false;
    }
}

bool ImportActivityData(TProject *V, TFEDImportContext &Ctx)
{
    // The mask keeps the low seven bits, so 0x83 and 0x03 give the same kind.
    const int kind = V->GetEntType() & 0x7F;
    try {
        switch (kind) {
        case etPRODUCTION:
        case etAGRO:
            return ImportEconomicActivity(V, Ctx, TActivity::Production);
        case etSERVICE:
            return ImportEconomicActivity(V, Ctx, TActivity::Service);
        case etOTHER:
            return ImportEconomicActivity(V, Ctx, TActivity::Other);
        case etTRADE:
            return ImportTradeActivity(V, Ctx);
        default:
            Ctx.FailReason = u"импорт экономических данных для этого вида деятельности не предусмотрен"_s;
            return false;
        }
    } catch (const std::exception &e) {
        // Reached by errors outside the sections that catch their own. Rows and values stored
        // before the exception are not undone here.
        Ctx.FailReason = ErrorText(e);
        return false;
    }
}
