/*
 * Turns reference text into lists of TItemIdents, copies and streams such lists, and answers fixed
 * rules about groups, steps and calculation flags. MakeSubItemsList cuts the text at separators
 * and makes each piece either a fixed number or a set of reference numbers. The list owns its
 * entries as untyped pointers, so its own code casts them back before deleting. The rule functions
 * at the end depend on their arguments alone and keep no state.
 */
#include "core/FinReferences.h"

#include "core/FormatStrings.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorTypes.h"
#include "core/SomeDatas.h"
#include "core/TextHelpers.h"

bool IntegralCalcInProgress = false;

// ---- TItemIdents ----------------------------------------------------------------

void TItemIdents::Assign(const TItemIdents *Source)
{
    if (!Source)
        return;
    FamilyNo = Source->FamilyNo;
    GroupNo = Source->GroupNo;
    IdentNo = Source->IdentNo;
    IdxNo = Source->IdxNo;
    IsFixedValue = Source->IsFixedValue;
    FixedValue = Source->FixedValue;
}

// ---- TItemIdentsList -----------------------------------------------------------------

TItemIdentsList::~TItemIdentsList()
{
    // FList holds void pointers, so the entries must be deleted here through their real type;
    // clearing it afterwards leaves no dangling pointers for the base destructor.
    for (void *item : FList)
        delete static_cast<TItemIdents *>(item);
    FList.clear();
}

void TItemIdentsList::Delete(int Index)
{
    // The check comes first because the entry is read from FList and freed before the base class
    // removes its slot.
    CheckIndex(Index);
    delete static_cast<TItemIdents *>(FList[size_t(Index)]);
    TStreamableList::Delete(Index);
}

void TItemIdentsList::Assign(TStreamable *Source)
{
    auto *source = dynamic_cast<TItemIdentsList *>(Source);
    if (source == nullptr) {
        TStreamableList::Assign(Source);
        return;
    }
    // Without this, Clear would empty the source before it is copied.
    if (source == this)
        return;
    RunInUpdate([&] {
        Clear();
        for (int i = 0; i < source->Count(); ++i) {
            // Each list deletes its own entries, so the copy needs new ones; sharing pointers
            // would free them twice.
            auto entry = std::make_unique<TItemIdents>();
            entry->Assign(source->Items(i));
            Add(entry.release());
        }
    });
}

void TItemIdentsList::LoadOneItemFromStream(void *&Item, TStream &Stream)
{
    // The entry is held here until all four numbers are read: if a read throws, it is freed and
    // Item stays as it was.
    auto entry = std::make_unique<TItemIdents>();
    entry->FamilyNo = ReadInteger(Stream);
    entry->GroupNo = ReadInteger(Stream);
    entry->IdentNo = ReadInteger(Stream);
    entry->IdxNo = ReadInteger(Stream);
    Item = entry.release();
}

void TItemIdentsList::SaveOneItemToStream(int Index, TStream &Stream)
{
    const TItemIdents *entry = Items(Index);
    // The order must match LoadOneItemFromStream. Only these four numbers are stored, not
    // IsFixedValue or FixedValue.
    WriteInteger(Stream, entry->FamilyNo);
    WriteInteger(Stream, entry->GroupNo);
    WriteInteger(Stream, entry->IdentNo);
    WriteInteger(Stream, entry->IdxNo);
}

// ---- MakeSubItemsList ---------------------------------------------------------------------

namespace {

bool IsArgSeparator(QChar ch)
{
    switch (ch.unicode()) {
    case u' ': case u'(': case u')': case u'*': case u'+': case u',': case u'-': case u'/': case u';':
        return true;
    default:
        return false;
    }
}

// A part of a reference: decimal digits only, within 32 bits.
bool ReadReferencePart(QStringView part, qint32 &value)
{
    // Ten digits are enough for any 32-bit value and keep v far from overflowing 64 bits.
    // 2147483647 passes, while 2147483648 has ten digits too and is refused by the range check
    // below.
    if (part.isEmpty() || part.size() > 10)
        return false;
    qint64 v = 0;
    for (QChar ch : part) {
        if (ch < u'0' || ch > u'9')
            return false;
        v = v * 10 + (ch.unicode() - u'0');
    }
    if (v > std::numeric_limits<qint32>::max())
        return false;
    value = qint32(v);
    return true;
}

Currency ReadFixedEntry(QString entry)
{
    const TFormatSettings &settings = DefaultFormatSettings();
    const qsizetype point = entry.indexOf(u'.');
    // The text always uses a point, but the parser is given the configured separator: with a comma
    // configured, "M4.5" reaches it as "-4,5".
    if (point >= 0)
        entry[point] = settings.DecimalSeparator;
    entry.replace(u'M', u'-');
    Currency value;
    // Text that does not parse gives a default Currency, whereas a malformed reference raises an
    // error.
    if (!ParseCurrencyText(entry, value, settings.DecimalSeparator, settings.ThousandSeparator).IsOk())
        return Currency();
    return value;
}

} // namespace

// Traced on "(12_3,-4.5)": it becomes "(12_3,M4.5)", whose pieces are "12_3", giving group 12 and
// ident 3, and "M4.5", giving the fixed value -4.5. Empty text, or text of separators alone, gives
// an empty list and not null.
std::unique_ptr<TItemIdentsList> MakeSubItemsList(const QString &Text)
{
    auto result = std::make_unique<TItemIdentsList>();
    // A minus sign is a separator; one written right after a comma belongs to
    // a negative fixed number and is kept as "M" until the number is read.
    QString text = Text;
    text.replace(QStringLiteral(",-"), QStringLiteral(",M"));

    // Captures the caller's Text, so the message shows it without the "M" substitution.
    const auto parseError = [&Text]() {
        return EAssertionFailed(QStringLiteral("MakeSubItemsList ошибка при разборе списка аргументов: ") + Text);
    };

    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        while (pos < n && IsArgSeparator(text[pos]))
            ++pos;
        const qsizetype start = pos;
        while (pos < n && !IsArgSeparator(text[pos]))
            ++pos;
        // Reached when only separators were left, as after the last piece of "(5)".
        if (pos == start)
            break;
        const QStringView entry = QStringView(text).mid(start, pos - start);

        auto ident = std::make_unique<TItemIdents>();
        if (!entry.contains(u'_')) {
            ident->IsFixedValue = true;
            ident->FixedValue = ReadFixedEntry(entry.toString());
        } else {
            // At most four parts: whatever follows the third underscore is the index.
            QStringView parts[4];
            int count = 0;
            QStringView rest = entry;
            // "104_12_3_7" fills family 104, group 12, ident 3 and index 7. "1_2_3_4_5" leaves
            // "4_5" as the last part, which ReadReferencePart refuses because of the underscore.
            while (count < 3) {
                const qsizetype u = rest.indexOf(u'_');
                if (u < 0)
                    break;
                parts[count++] = rest.left(u);
                rest = rest.mid(u + 1);
            }
            // The entry has at least one underscore, so count is now 2 to 4 and the first two
            // parts are always filled.
            parts[count++] = rest;
            if (count == 4) {
                if (!ReadReferencePart(parts[0], ident->FamilyNo) || !ReadReferencePart(parts[1], ident->GroupNo) ||
                    !ReadReferencePart(parts[2], ident->IdentNo) || !ReadReferencePart(parts[3], ident->IdxNo))
                    throw parseError();
            } else {
                // G_I, or A_B_C read as A_B.
                if (!ReadReferencePart(parts[0], ident->GroupNo) || !ReadReferencePart(parts[1], ident->IdentNo))
                    throw parseError();
            }
        }
        result->Add(ident.release());
    }
    return result;
}

// ---- group rules -----------------------------------------------------------------------------

qint32 CheckNormIndex(qint32 Index)
{
    // -1 is the lowest index let through; the value is handed back unchanged, so the check can
    // stand inside an expression.
    if (Index < -1)
        throw EAssertionFailed(QStringLiteral("Norm"));
    return Index;
}

bool IsFinTotalGroupNo(quint32 GroupNo)
{
    // Each of these four numbers also passes IsFinBaseGroupNo, so a change here may need one
    // there.
    return GroupNo == 11 || GroupNo == 55 || GroupNo == 111 || GroupNo == 511;
}

bool IsFinBaseGroupNo(quint32 GroupNo)
{
    if (GroupNo <= 19)
        return true;
    switch (GroupNo) {
    case 55: case 103: case 104: case 110: case 111: case 204: case 205: case 206: case 510: case 511:
        return true;
    default:
        return false;
    }
}

// The ranges tested first and the cases below do not overlap, so their order does not affect the
// result. The project type matters for groups 6, 510 and 511 only: 510 gives 135 in an operative
// project and otherwise 108, the family of groups 10 and 110. A base group need not have a family:
// 8 gives kNoFamilyNo.
quint16 FamilyNoOfFinGroup(quint16 GroupNo, TProjectType ProjectType)
{
    const int g = GroupNo;
    if ((g >= 21 && g <= 28) || (g >= 32 && g <= 41) || (g >= 45 && g <= 49) || (g >= 52 && g <= 58) ||
        (g >= 114 && g <= 116) || (g >= 559 && g <= 562))
        return 124;
    switch (g) {
    case 0: case 103: return 104;
    case 1: case 104: return 105;
    case 2: return 106;
    case 3: return 112;
    case 4: return 111;
    case 5: return 107;
    case 6: return ProjectType == ptFact ? 127 : 110;
    case 7: return 128;
    case 9: case 202: case 203: return 129;
    case 10: case 110: return 108;
    case 11: case 111: return 109;
    case 14: return 121;
    case 17: case 18: return 122;
    case 19: return 126;
    case 98: case 99: case 566: case 568: return 124;
    case 30: case 31: case 42: case 112: case 113: return 123;
    case 43: return 125;
    case 44: case 117: return 142;
    case 50: case 51: return 151;
    case 101: return 113;
    case 201: return 130;
    case 204: return 137;
    case 205: return 138;
    case 206: return 140;
    case 510: return ProjectType == ptOperative ? 135 : 108;
    case 511: return ProjectType == ptOperative ? 136 : 109;
    case 557: return 131;
    case 558: return 132;
    case 563: return 141;
    case 567: return 139;
    default: return kNoFamilyNo;
    }
}

// The bounds are tested from the highest down and are strict, so exactly 20 gives 2, 10 gives 3
// and 3 gives 4. Zero and negative values also give 4.
Currency FinStepByValueA(Currency Value)
{
    if (Value > Currency::FromInt(20))
        return Currency::FromInt(1);
    if (Value > Currency::FromInt(10))
        return Currency::FromInt(2);
    if (Value > Currency::FromInt(3))
        return Currency::FromInt(3);
    return Currency::FromInt(4);
}

// Works as FinStepByValueA with lower bounds: 18 gives 1 here and 2 there, and exactly 16 gives 2.
Currency FinStepByValueB(Currency Value)
{
    if (Value > Currency::FromInt(16))
        return Currency::FromInt(1);
    if (Value > Currency::FromInt(8))
        return Currency::FromInt(2);
    if (Value > Currency::FromInt(2))
        return Currency::FromInt(3);
    return Currency::FromInt(4);
}

bool FinFlagsFitCalcType(TCalcType CalcType, const TFinFlags &Flags)
{
    const bool sale = Flags.Contains(ffSaleOnly);
    const bool industry = Flags.Contains(ffIndustryOnly);
    const bool services = Flags.Contains(ffUslugiOnly);
    const bool others = Flags.Contains(ffOthersOnly);
    const bool agro = Flags.Contains(ffAgroOnly);
    // Without any of these five flags there is no restriction, so every type fits, even one the
    // switch below does not list.
    if (!sale && !industry && !services && !others && !agro)
        return true;
    // One matching flag is enough: with ffSaleOnly and ffAgroOnly both set, etTRADE and etAGRO fit
    // and etSERVICE does not.
    switch (CalcType) {
    case etPRODUCTION: return industry;
    case etTRADE: return sale;
    case etSERVICE: return services;
    case etAGRO: return agro;
    case etNONE: case etFOOD: case etOTHER: return others;
    default: return false;
    }
}
