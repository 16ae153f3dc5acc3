/*
 * Writes the figures of a parsed exchange file into the balance, income and cash-flow families of
 * a variant. Both section importers walk the file's period ends, turn each into a date index of
 * the variant and pass over periods the variant lacks; every record is then split, its code
 * resolved to a line and its values scaled and stored. The loaded section and the split fields
 * live in the shared TFEDFile, so GetSection must precede the record loop and DivideIntoValues
 * must precede any Field call. Dates must be filled beforehand, because it drives the loops.
 */
#include "exchange/ImportStatements.h"

#include "core/DateSerials.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "exchange/ImportUtils.h"
#include "shell/Projects.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kBalanceFamilyNo = 104;
constexpr qint16 kIncomeFamily = 105;
constexpr qint16 kMoneyFlowFamily = 8;
// The lines the codes of the old form name by ident stand in the layout of
// the 2000 form or in that of 2011.
constexpr qint16 kFlowLayouts[] = {16, 35};

// The first period of the 2011 forms ends on 1 February 2011; the 2004
// cash-flow codes apply from periods that end in 2004.
TDateTime Forms2011Start() { return EncodeDate(2011, 2, 1); }
TDateTime Forms2004Start() { return EncodeDate(2004, 1, 1); }

const QString kNoCode = u"Не задан код статьи"_s;
const QString kFieldCount = u"Строка %1 содержит недопустимое число полей"_s;

TKvorObject *FlowLine(TFamily *Family, int Ident)
{
    // Idents are 16-bit: a value outside 1 to 32767 is refused here, before the cast below could
    // fold it onto another line.
    if (Ident <= 0 || Ident > 32767)
        return nullptr;
    // The order matters: an ident found in group 16 is taken from there, and group 35 is searched
    // only when 16 has no such line.
    for (qint16 group : kFlowLayouts)
        if (TKvorObject *line = Family->SearchObject(0, group, qint16(Ident)))
            return line;
    return nullptr;
}

Currency Abs(Currency V)
{
    return V < Currency() ? -V : V;
}

// GroupNo selects both the section name and the group searched for codes: 0 for the balance, 1 for
// the income statement. A missing family, a missing section or a period end that is no date of the
// variant leaves everything untouched, without a protocol line.
void ImportStatementSection(TProject *V, TFEDImportContext &Ctx, int Period, qint16 FamilyNo, qint16 GroupNo)
{
    TFEDFile &f = Ctx.File;
    auto *family = dynamic_cast<TFinLocalInFamily *>(V->SearchObject(FamilyNo, 0, 0));
    const QString section = GroupNo == 0 ? u"Баланс"_s : u"Отчет"_s;
    if (!family || !f.GetSection(section, Period, false))
        return;
    // Dates holds the day after a period's last day, so a period through 31 January 2011 has the
    // end 1 February 2011 and already counts as a 2011 form below.
    const TDateTime end = f.Dates.at(Period - 1);
    const int d = V->IndexOfDate(end);
    if (d < 0)
        return;
    const double scale = V->GetScaleValue();
    for (int r = 0; r < f.RecordsCount(); ++r) {
        f.DivideIntoValues(r);
        if (f.FieldsCount() < 2 || !TFEDFile::IsGiven(f.Field(0)))
            continue;
        int code = 0;
        // The cast comparison rejects codes that do not fit 16 bits; 70000 would otherwise wrap to
        // 4464 and could land on a real line.
        if (!FEDStrToInt(f.Field(0), code) || code == 0 || code != qint16(code))
            continue;
        auto *line = dynamic_cast<TFinLocalInpItem *>(family->SearchObjectByCode(FamilyNo, GroupNo, qint16(code), d));
        if (!line)
            continue;
        Currency v1 = FEDFieldValue(f, r, 1, scale);
        // A record with only a code and one value stores zero as the second value; the column is
        // written, not left as it was.
        Currency v2 = f.FieldsCount() >= 3 ? FEDFieldValue(f, r, 2, scale) : Currency();
        if (GroupNo == 1) {
            line->SetData(v1, d, 0);
            line->SetData(v2, d, 1);
        } else {
            // These two balance codes are kept as magnitudes: -120 in the file is stored as 120.
            // The third value keeps its sign.
            if (code == 465 || code == 475) {
                v1 = Abs(v1);
                v2 = Abs(v2);
            }
            const Currency v3 = f.FieldsCount() >= 4 ? FEDFieldValue(f, r, 3, scale) : Currency();
            // Before the 2011 forms the file gives the end of the period first
            // and the start second; the lines keep the start in column 0.
            const bool forms2011 = end >= Forms2011Start();
            const auto store = [&](TFinLocalInpItem *Target, bool WithThird) {
                // For the record "110;500;400" a 2011 period stores 500 in column 0 and 400 in
                // column 1; an earlier period stores 400 in column 0 and 500 in column 1.
                Target->SetData(forms2011 ? v1 : v2, d, 0);
                Target->SetData(forms2011 ? v2 : v1, d, 1);
                if (WithThird)
                    Target->SetData(v3, d, 2);
            };
            store(line, forms2011 && f.FieldsCount() >= 4);
            // The first child receives the same two figures as its line. Its third column is
            // written only for a nonzero value, so an absent or zero third field leaves that
            // column of the child unchanged.
            if (line->GetChildrenCount() > 0) {
                if (auto *child = dynamic_cast<TFinLocalInpItem *>(line->GetChildren(0))) {
                    store(child, !v3.IsZero());
                    child->SetModify();
                }
            }
        }
        line->SetModify();
    }
}

// Reads the code of the record split last; a record without one or with a
// code that is no number becomes a protocol line.
bool FlowCode(TFEDFile &f, int r, int &Code)
{
    // An empty first field, as in ";500", arrives as ";" and is reported as a missing code, not as
    // an unknown one.
    if (!TFEDFile::IsGiven(f.Field(0))) {
        f.AddError(kNoCode, f.GetNumRow(r));
        return false;
    }
    if (!FEDStrToInt(f.Field(0), Code)) {
        f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
        return false;
    }
    return true;
}

// Accepts records of exactly one code and one value, and fills column 0 only. The code goes
// through the table to an ident, and the ident through FlowLine to a line; failure of either step
// gives the same protocol message.
void ImportOldFlowSection(TFamily *Family, int d, TFEDFile &f, double Scale)
{
    for (int r = 0; r < f.RecordsCount(); ++r) {
        f.DivideIntoValues(r);
        if (f.FieldsCount() != 2) {
            // The message already contains the row number, so 0 is passed to keep AddError from
            // appending it again.
            f.AddError(kFieldCount.arg(f.GetNumRow(r)), 0);
            continue;
        }
        int code = 0;
        if (!FlowCode(f, r, code))
            continue;
        // These codes have no entry in the table; without this test each would be reported as not
        // found.
        if (code == 20 || code == 120 || code == 260)
            continue;
        int ident = 0;
        TKvorObject *item = OldFlowCodeToIdent(code, ident) ? FlowLine(Family, ident) : nullptr;
        if (!item) {
            f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
            continue;
        }
        Currency value = FEDFieldValue(f, r, 1, Scale);
        // Codes 160, 180 and 250 share this ident, so their values are summed: 100, 40 and 10 give
        // 150. Whatever the line held before the import is part of the sum.
        if (ident == 1900) {
            Currency before;
            item->GetData(before, d, 0);
            value += before;
        }
        item->SetData(value, d, 0);
    }
    Family->Evaluate(d, d);
}

// Takes records of two or three fields. The third, when present, goes to column 1; a two-field
// record leaves that column as it was.
void ImportNewFlowSection(TFamily *Family, int d, TFEDFile &f, double Scale)
{
    for (int r = 0; r < f.RecordsCount(); ++r) {
        f.DivideIntoValues(r);
        if (f.FieldsCount() != 2 && f.FieldsCount() != 3) {
            f.AddError(kFieldCount.arg(f.GetNumRow(r)), 0);
            continue;
        }
        int code = 0;
        if (!FlowCode(f, r, code))
            continue;
        // A code goes to the line that shows it. The lines of the 2000 form
        // keep the idents of the 2011 lines they became, so "ident = code x 10"
        // would put many 2004 codes on a neighbour (dividends received, 230,
        // on the sale of securities, 220).
        TKvorObject *item = code > 0 ? Family->FindItemByCode(code) : nullptr;
        if (!item) {
            f.AddError(kNotFound.arg(f.Field(0)), f.GetNumRow(r));
            continue;
        }
        item->SetData(FEDFieldValue(f, r, 1, Scale), d, 0);
        if (f.FieldsCount() == 3)
            item->SetData(FEDFieldValue(f, r, 2, Scale), d, 1);
    }
}

} // namespace

// The relation is no formula (10 gives 100, but 40 gives 2100), so a new code needs its own entry.
// Ident is left unchanged when the code is not found.
bool OldFlowCodeToIdent(int Code, int &Ident)
{
    static constexpr struct {
        int Code, Ident;
    } kTable[] = {
        {10, 100},   {30, 300},   {40, 2100},  {50, 500},   {60, 3701},  {70, 3800},  {80, 3610},  {85, 3601},
        {90, 2300},  {105, 1051}, {110, 1100}, {130, 1500}, {140, 1600}, {150, 1851}, {160, 1900}, {170, 1550},
        {180, 1900}, {190, 2900}, {200, 3000}, {210, 1731}, {220, 1801}, {230, 3910}, {235, 1720}, {250, 1900},
    };
    for (const auto &entry : kTable)
        if (entry.Code == Code) {
            Ident = entry.Ident;
            return true;
        }
    return false;
}

// Period numbers start at 1 because they also number the period blocks of the file. The result is
// true however many records were skipped; failure shows only as an exception.
bool ImportStatementSections(TProject *V, TFEDImportContext &Ctx)
{
    for (int i = 1; i <= Ctx.File.Dates.size(); ++i) {
        ImportStatementSection(V, Ctx, i, kBalanceFamilyNo, 0);
        ImportStatementSection(V, Ctx, i, kIncomeFamily, 1);
    }
    return true;
}

bool ImportMoneyFlowSections(TProject *V, TFEDImportContext &Ctx)
{
    if (Ctx.FEDFileVersion < FEDVersion20)
        return true;
    try {
        auto *family = dynamic_cast<TFamily *>(V->SearchObject(kMoneyFlowFamily, 0, 0));
        if (!family) {
            Ctx.FailReason = u"В варианте нет раздела движения денежных средств"_s;
            return false;
        }
        TFEDFile &f = Ctx.File;
        family->Parse();
        const QString yearTotals = u"Y"_s;
        family->SetInfo(&yearTotals, 401, 0, 0);
        const double scale = V->GetScaleValue();
        bool newForms = false;
        for (int i = 1; i <= f.Dates.size(); ++i) {
            if (!f.GetSection(u"Денежные средства"_s, i, false) || f.RecordsCount() == 0)
                continue;
            const TDateTime end = f.Dates.at(i - 1);
            const int d = V->IndexOfDate(end);
            if (d < 0)
                continue;
            // The old codes apply to a 2.0 file whatever its dates, and to earlier periods of a
            // newer file. One file can therefore go through both importers, period by period.
            if (Ctx.FEDFileVersion < FEDVersion21 || end < Forms2004Start()) {
                ImportOldFlowSection(family, d, f, scale);
            } else {
                ImportNewFlowSection(family, d, f, scale);
                newForms = true;
            }
        }
        // Done once after the loop, and only if some period was read by the new codes; a file of
        // old periods alone does not touch this setting.
        if (newForms) {
            const QString off = u"0"_s;
            family->SetInfo(&off, 401, 1, 0);
        }
        return true;
    } catch (const std::exception &e) {
        // Figures stored before the exception stay in the variant, so a caller that gets false
        // must not treat it as unchanged.
        Ctx.FailReason = ErrorText(e);
        return false;
    }
}
