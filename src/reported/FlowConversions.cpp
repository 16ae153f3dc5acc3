// The reshaping of cash-flow data when the form changed: values entered
// under the 2000 layout carried into the 2011 layout, data stored by the
// first files of the 2011 layout brought to its final meaning, and the
// values of the oldest files moved into data rows.

#include "reported/FactFlowFamilies.h"

#include "core/CurrencyGuides.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Where the values of a line of the oldest files go: the data row New takes
// field 0 of the old line (Group, Old), or of (Group, Alternative) when the
// first is missing.
struct TOldLineTransfer {
    qint16 New;
    qint16 Old;
    qint16 Group;
    // -1 stands for no alternative.
    qint16 Alternative;
};

// The order matters. An entry with an alternative stands before the entry that takes that same
// line as its Old, because ConvertOldData deletes a line once its own entry has used it. For
// instance 3610 falls back on (16, 5) and must be served before 3600, which consumes (16, 5).
constexpr TOldLineTransfer kOldLineTransfers[] = {
    {300, 1, 16, -1},     {2300, 2, 16, -1},    {2100, 3, 16, -1},    {3800, 4, 16, -1},    {3601, 51, 16, -1},
    {3602, 52, 16, -1},   {3603, 53, 16, -1},   {3610, 54, 16, 5},    {3600, 5, 16, -1},    {500, 6, 16, -1},
    {1051, 71, 16, 7},    {1052, 72, 16, -1},   {1053, 73, 16, -1},   {1050, 7, 16, -1},    {1100, 8, 16, -1},
    {3701, 56, 16, 55},   {3702, 57, 16, -1},   {3703, 58, 16, -1},   {3700, 55, 16, -1},   {1500, 12, 32, -1},
    {2900, 13, 32, -1},   {1600, 14, 32, -1},   {1851, 151, 32, 15},  {1852, 152, 32, -1},  {1853, 153, 32, -1},
    {1850, 15, 32, -1},   {3000, 17, 32, -1},   {3901, 181, 32, -1},  {3902, 182, 32, -1},  {3903, 183, 32, -1},
    {3910, 184, 32, 18},  {3900, 18, 32, -1},   {1711, 191, 32, -1},  {1712, 192, 32, -1},  {1713, 193, 32, -1},
    {1720, 194, 32, 19},  {1710, 19, 32, -1},   {1550, 20, 32, -1},   {1801, 231, 32, 23},  {1802, 232, 32, -1},
    {1803, 233, 32, -1},  {1800, 23, 32, -1},   {1900, 26, 32, -1},   {1730, 270, 32, -1},  {1731, 271, 32, -1},
    {1732, 272, 32, -1},  {1733, 273, 32, -1},  {1740, 274, 32, -1},  {1750, 275, 32, -1},  {1751, 276, 32, -1},
    {1752, 277, 32, -1},  {1753, 278, 32, -1},  {4300, 0, 48, -1},
};
// Catches a row lost or doubled in editing; a deliberate change of the table has to change this
// count too.
static_assert(std::size(kOldLineTransfers) == 53);

bool NonZero(TDataFactFlowItem *Row, int P)
{
    return Row && Row->NonZeroAt(P);
}

// Clears the given flags, and does so just for a line marked deleted. A line that is merely
// invisible therefore stays invisible even when Flags names efINVISIBLE.
void Reinstate(TKvorItem *Line, const TEcoFlags &Flags)
{
    if (Line && Line->EcoFlagSet(efDELETED))
        Line->SetEcoFlags(Flags, false);
}

} // namespace

// Rewrites the data rows in place, period by period, and many results build on the row's previous
// value. A second run over the same periods would subtract and add again. AdjustFlowData2011 also
// adds 3700 to 1000 and 2800 to 3000, so applying both to the same periods would count those
// amounts twice.
void TFactInputFlowFamily::ConvertFlowDataTo2011(int B, int E)
{
    auto R = [this](qint16 Ident) { return RequireRow(Ident, "ConvertFlowDataTo2011"); };
    TDataFactFlowItem *optional1550 = dynamic_cast<TDataFactFlowItem *>(TTreeFamily::FindItemWord(0, 1550));
    // Despite its name it overwrites: the row becomes Value(f) for fields 0 and 1, and a caller
    // that wants to add reads the old value inside Value.
    auto add = [](TDataFactFlowItem *To, int P, auto &&Value) {
        for (int f = 0; f < 2; ++f)
            To->SetOneValue(P, f, Value(f));
    };
    const TEcoFlags deleted{efDELETED};
    for (int p = std::max(B, 0); p <= std::min(E, GetRange()); ++p) {
        TDataFactFlowItem *r700 = R(700);
        add(R(200), p, [&](int f) { return R(200)->GetOneValue(p, f) - r700->GetOneValue(p, f); });
        Currency t[2] = {R(1000)->GetOneValue(p, 0), R(1000)->GetOneValue(p, 1)};
        if (r700->NonZeroAt(p)) {
            for (int f = 0; f < 2; ++f)
                t[f] += r700->GetOneValue(p, f);
            Reinstate(RequireLine(kFlowLayout2011, 700, "ConvertFlowDataTo2011"), deleted);
        }
        // Row 700 moves from 200 to 1000. With 200 = 500, 700 = 120, 1000 = 80, 3700 = 30 and 950
        // = 10, row 200 becomes 380 and row 1000 becomes 80 + 120 + 30 - 10 = 220. Row 700 keeps
        // its own 120, and its line is shown again for that reason.
        add(R(1000), p, [&](int f) { return t[f] + R(3700)->GetOneValue(p, f) - R(950)->GetOneValue(p, f); });
        if (TKvorItem *l1100 = TTreeFamily::FindItemWord(kFlowLayout2011, 1100); l1100 && NonZero(R(1100), p))
            Reinstate(l1100, deleted);
        if (optional1550)
            add(R(1500), p, [&](int f) { return R(1500)->GetOneValue(p, f) + optional1550->GetOneValue(p, f); });
        Currency s[2];
        // The sum is taken once and used twice: it becomes row 4500 and leaves row 1400, so the
        // two together keep the former total of 1400.
        for (int f = 0; f < 2; ++f)
            s[f] = R(1730)->GetOneValue(p, f) + R(1750)->GetOneValue(p, f);
        add(R(4500), p, [&](int f) { return s[f]; });
        add(R(1400), p, [&](int f) { return R(1400)->GetOneValue(p, f) - s[f]; });
        add(R(2300), p, [&](int f) { return R(2300)->GetOneValue(p, f) + R(2400)->GetOneValue(p, f); });
        add(R(2900), p, [&](int f) { return R(2900)->GetOneValue(p, f) + R(2950)->GetOneValue(p, f); });
        add(R(3000), p, [&](int f) { return R(3000)->GetOneValue(p, f) + R(2800)->GetOneValue(p, f); });
        // Row 4050 has to take the value before 4000 is cleared.
        add(R(4050), p, [&](int f) { return R(4000)->GetOneValue(p, f); });
        add(R(4000), p, [](int) { return Currency(); });
    }
    // A variant that begins under the 2011 form never shows the old one.
    if (!(GetFromTime() < KeyDate20110201))
        for (int k = GetCount() - 1; k >= 0; --k)
            if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)); item && item->GetGroupNo() == kFlowLayout2000)
                delete item;
}

void TFactInputFlowFamily::AdjustFlowData2011(int B, int E)
{
    auto R = [this](qint16 Ident) { return RequireRow(Ident, "AdjustFlowData2011"); };
    const TEcoFlags hidden{efDELETED, efINVISIBLE};
    // The clamped bounds are kept in B and E because the loop over the user lines further down
    // uses them again.
    B = std::max(B, 0);
    E = std::min(E, GetRange());
    for (int p = B; p <= E; ++p) {
        TDataFactFlowItem *r3700 = R(3700);
        if (r3700->NonZeroAt(p)) {
            for (int f = 0; f < 2; ++f)
                R(1000)->SetOneValue(p, f, R(1000)->GetOneValue(p, f) + r3700->GetOneValue(p, f));
            Reinstate(RequireLine(kFlowLayout2011, 3700, "AdjustFlowData2011"), hidden);
        }
        TCustomFactFlowItem *l700 = RequireLine(kFlowLayout2011, 700, "AdjustFlowData2011");
        // Row 700 is not moved here; its line is just brought back if a deleted mark hides values
        // that exist.
        if (l700->EcoFlagSet(efDELETED) && NonZero(l700->DataMaster(), p))
            Reinstate(l700, hidden);
        if (auto *l1100 = dynamic_cast<TCustomFactFlowItem *>(TTreeFamily::FindItemWord(kFlowLayout2011, 1100));
            l1100 && l1100->EcoFlagSet(efDELETED) && NonZero(l1100->DataMaster(), p))
            Reinstate(l1100, hidden);
        for (int f = 0; f < 2; ++f) {
            // Row 2800 passes from 3200 to 3000, and 3200 also gives up 3100. With 2800 = 20, 3100
            // = 5, 3000 = 100 and 3200 = 60 the results are 120 and 35. Like the other steps of
            // this loop, it must not be repeated for a period.
            R(3000)->SetOneValue(p, f, R(3000)->GetOneValue(p, f) + R(2800)->GetOneValue(p, f));
            R(3200)->SetOneValue(p, f, R(3200)->GetOneValue(p, f) - R(2800)->GetOneValue(p, f) - R(3100)->GetOneValue(p, f));
            R(3550)->SetOneValue(p, f, R(3500)->GetOneValue(p, f));
            R(3500)->SetOneValue(p, f, Currency());
        }
    }
    // Clones of user lines that landed under a plain line move up beside it,
    // and that line gives up their values.
    std::vector<TCustomFactFlowItem *> users;
    // The lines are gathered first because the moves below change parents and lists. A candidate
    // is a user line of the 2000 layout whose parent is a sub-subtotal; its clones are found
    // afterwards through the data row they share.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *line = dynamic_cast<TCustomFactFlowItem *>(GetItems(k));
            line && line->IsUserItem() && line->GetGroupNo() == kFlowLayout2000 && line->GetParent() &&
            line->GetParent()->EcoFlagSet(efSUBSUBTOTAL))
            users.push_back(line);
    for (TCustomFactFlowItem *user : users) {
        TDataFactFlowItem *row = user->DataMaster();
        if (!row)
            throw EDataObjError(u"AdjustFlowData2011: у статьи %1 нет строки данных"_s.arg(user->GetIdentNo()));
        const std::vector<TCustomFactFlowItem *> linked = row->LinkedLines();
        for (TCustomFactFlowItem *x : linked) {
            auto *parent = dynamic_cast<TCustomFactFlowItem *>(x->GetParent());
            // Clones already under a sub-subtotal are where they belong, and lines of the 2000
            // layout are not touched.
            if (x->GetGroupNo() == kFlowLayout2000 || !parent || parent->EcoFlagSet(efSUBSUBTOTAL))
                continue;
            TKvorItem *grand = parent->GetParent();
            if (!grand)
                continue;
            // Counted before the move, so n is the index the line gets at the end of the list.
            // With four rows, 0 to 3, the line arrives at 4 and Move(4, 3) puts it ahead of the
            // former last row.
            const int n = grand->GetCount();
            x->SetParent(grand);
            if (n > 0)
                grand->Move(n, n - 1);
            // The former parent's figure included the clone. With 100 there and 30 in the clone,
            // the parent keeps 70, so that the two, now side by side, still make 100 for the line
            // above.
            for (int i = B; i <= E; ++i)
                for (int f = 0; f < 2; ++f) {
                    Currency pv, xv;
                    parent->GetData(pv, i, f);
                    x->GetData(xv, i, f);
                    parent->SetData(pv - xv, i, f);
                }
        }
    }
}

void TFactInputFlowFamily::ConvertOldData()
{
    TGlbFactInpFlowFamily *global = GlobalList();
    // The rows the old values go to come from the global list: the file holds none.
    auto row = [&](qint16 Ident) {
        // Returns the family's own data row, or makes one from the parameters of the global list's
        // row of the same number. A number unknown to both ends the conversion with an error.
        if (auto *found = dynamic_cast<TDataFactFlowItem *>(TTreeFamily::FindItemWord(0, Ident)))
            return found;
        auto *tmpl = dynamic_cast<TDataFactFlowItem *>(global->FindItemWord(0, Ident));
        if (!tmpl)
            throw EDataObjError(u"В списке статей отчета о движении денежных средств нет строки данных %1"_s.arg(Ident));
        auto *created = new TDataFactFlowItem(this);
        TFlowItemCreateStruct record;
        tmpl->AskParam(&record);
        created->CreateParam(&record);
        return created;
    };
    const int range = GetRange();
    for (const TOldLineTransfer &t : kOldLineTransfers) {
        // The target is fetched before the old line is looked for, so the data row comes into
        // being even when the old file has no values for it.
        TDataFactFlowItem *target = row(t.New);
        auto *old = dynamic_cast<TOldFactFlowItem *>(TTreeFamily::FindItemWord(t.Group, t.Old));
        const bool underOld = old != nullptr;
        if (!old && t.Alternative > 0)
            old = dynamic_cast<TOldFactFlowItem *>(TTreeFamily::FindItemWord(t.Group, t.Alternative));
        if (!old)
            continue;
        for (int p = 0; p <= range; ++p)
            target->SetOneValue(p, 0, old->OwnValue(p, 0));
        // A line found as the alternative is kept, since its own entry still has to read it. If
        // (16, 54) is missing and (16, 5) holds 250, both 3610 and 3600 receive 250, and then the
        // line goes.
        if (underOld)
            delete old;
    }
    // This line has no entry in the table, so its values are dropped. Deleting a null result does
    // nothing.
    delete TTreeFamily::FindItemWord(32, 27);
    TDataFactFlowItem *opening = row(kFlowOpeningIdent);
    TDataFactFlowItem *closing = row(kFlowClosingIdent);
    // A period opens with what the one before closed with: closing values 50 and 70 for periods 0
    // and 1 give openings 50 and 70 for 1 and 2. It runs after the table pass so that it sees the
    // closing values set there; the opening of period 0 is left as it is.
    for (int i = 1; i <= range; ++i)
        opening->SetOneValue(i, 0, closing->GetOneValue(i - 1, 0));
    // What is left of the old form goes; the lines of the current layouts come back.
    for (int k = GetCount() - 1; k >= 0; --k)
        if (dynamic_cast<TOldFactFlowItem *>(GetItems(k)))
            delete GetItems(k);
    // Comes last, when the old lines no longer occupy the list.
    CreateMissingItems(global);
}
