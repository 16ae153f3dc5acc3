/*
 * Holds the descriptive head of a variant: names, period, activity, currency scale, registration
 * codes and option letters. The same fields travel by two routes: SaveHeadToStream and
 * LoadHeadFromStream move them to and from a file, while CreateParam and AskParam move them to and
 * from a creation record. The options live together in the letter set FFlags, which also mirrors
 * the cost-sharing method, so code that replaces the set must do so before adding single letters.
 * Loading depends on the format version, because fields were added, dropped or recoded between
 * versions. The code-based tests and GetInfo only derive answers from these fields.
 */
#include "core/ProjectDescriptions.h"

#include "core/Cp1251.h"
#include "core/CurrencyGuides.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"

#include <cstring>

KVOR_DEFINE_OBJECT_CLASS(TProjectDescription, TLinkedHostObject)

namespace {

using namespace ProjectOptions;

const char *const kRecordPlace = "PrjDescs: TProjectDescription.CreateParam";

// Both record methods start here. The Size field serves as the type check of the untyped pointer,
// so a caller must set it even on a record that AskParam is about to fill. A null pointer or
// another size throws.
TProjectCreateStruct *CheckedRecord(void *P)
{
    auto *record = static_cast<TProjectCreateStruct *>(P);
    if (!record || record->Size != kProjectCreateStructSize)
        throw EAssertionFailed(QString::fromLatin1(kRecordPlace));
    return record;
}

// The short date form of the program's messages.
QString ShortDateText(TDateTime value)
{
    // Day and month are padded to two digits and the year to four, so 5 March 2012 gives
    // "05.03.2012".
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return QStringLiteral("%1.%2.%3")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

// An enumeration value read from a file: a value outside it is a damaged file.
template <class Enum>
Enum ReadEnum(TStream &Stream, Enum last)
{
    // The bound `last` is itself accepted: with ttCALENDAR as `last`, ttCALENDAR passes and the
    // next number up is refused. The check is made on the integer, before the cast, so no value
    // outside the range reaches a field.
    const qint32 value = TStreamable::ReadInteger(Stream);
    if (value < 0 || value > qint32(last))
        TStreamable::RaiseInvalidValue();
    return Enum(value);
}

void IncludeLetters(TSysCharSet &flags, std::initializer_list<quint8> letters)
{
    for (quint8 letter : letters)
        flags.Include(letter);
}

// The option letter that stands for a cost-sharing method, or 0 when the method has none;
// SetCostSharing tests for that 0 before touching the flags.
quint8 CostSharingLetter(TIndirectCostsMetod method)
{
    const QString letters = CostSharingToLetters(method);
    return letters.isEmpty() ? 0 : quint8(Cp1251::EncodeChar(letters.front()));
}

} // namespace

TProjectDescription::TProjectDescription(TKvorHostObject *AOwner) : TLinkedHostObject(AOwner) {}

// ---- properties ---------------------------------------------------------------------

void TProjectDescription::SetTimeType(TTimeType Value)
{
    if (FTimeType != Value)
        FTimeType = Value;
}

void TProjectDescription::DoSetPrjName(const QString &Value)
{
    if (FPrjName == Value)
        return;
    FPrjName = Value;
    // Setting the name during loading must not mark the variant as changed, and an equal name has
    // already returned above.
    if (!GetLoading())
        SetDirty(true);
}

QString TProjectDescription::DoGetFullName()
{
    // Without a variant name the separator is dropped too: "A" and "B" give "A: B", "A" and an
    // empty name give "A".
    if (FPrjName.isEmpty())
        return FEntName;
    return FEntName + QStringLiteral(": ") + FPrjName;
}

void TProjectDescription::SetIsFact(bool Value)
{
    if (FIsFact != Value)
        FIsFact = Value;
}

bool TProjectDescription::GetAbolishByEnd()
{
    return GetAddOptions().Contains(AbolishByEnd);
}

TBalanceViewType TProjectDescription::GetBalanceViewType()
{
    // The 2011 letter is tested first, so it wins if a file or record brought both letters.
    const TSysCharSet options = GetAddOptions();
    if (options.Contains(FullBalance2011))
        return balFull2011;
    if (options.Contains(FullBalance))
        return balFull;
    return balStdOnly;
}

void TProjectDescription::SetBalanceViewType(TBalanceViewType Value)
{
    if (GetBalanceViewType() == Value)
        return;
    // Both letters are removed before one is added, so at most one remains; balStdOnly is
    // expressed by having neither.
    TSysCharSet options = GetAddOptions() - TSysCharSet{FullBalance, FullBalance2011};
    if (Value == balFull2011)
        options.Include(FullBalance2011);
    else if (Value == balFull)
        options.Include(FullBalance);
    SetAddOptions(options);

    // The new option is already stored at this point; in this state only the re-evaluation is
    // skipped.
    if (GetInUse())
        return;
    // The balance of a fact variant is re-evaluated from the first period that
    // the new forms of 2004 apply to.
    int start = 0;
    int count = 0;
    if (GetIsFact()) {
        // A fact variant that begins on or after the key date starts at period 1, otherwise at the
        // index of that date. An index below 1 leaves nothing to re-evaluate. A plan variant skips
        // this and passes 0 and 0.
        start = GetFromTime() >= KeyDate20040101 ? 1 : IndexOfDate(KeyDate20040101);
        if (start < 1)
            return;
        count = GetRange();
    }
    // A variant without the balance sheet input has nothing to re-evaluate.
    if (TKvorObject *balance = SearchObject(104, 0, 0))
        balance->Evaluate(start, count);
}

void TProjectDescription::DoSetScaleValue(double Value)
{
    if (FScaleValue != Value)
        FScaleValue = Value;
}

void TProjectDescription::DoSetScaleID(int Value)
{
    if (FScaleID == Value)
        return;
    FScaleID = Value;
    // The name belonged to the previous scale. Loading assigns FScaleID directly, so the name read
    // from the file is not lost here.
    FCurrencyName.clear();
}

void TProjectDescription::DoSetInTotal(TVarExpenses Value)
{
    if (FInTotal != Value)
        FInTotal = Value;
}

void TProjectDescription::SetCostSharing(TIndirectCostsMetod Value)
{
    // The old method's letter has to go while FCostSharing still holds the old method; otherwise
    // the letters of two methods would stay in FFlags.
    if (const quint8 old = CostSharingLetter(FCostSharing))
        FFlags.Exclude(old);
    FCostSharing = Value;
    if (const quint8 letter = CostSharingLetter(FCostSharing))
        FFlags.Include(letter);
}

TIndirectCostsByProduct TProjectDescription::GetIndirectCostByProduct()
{
    // The absence of the letter means all products, so a variant with no letters answers
    // icpAllProducts.
    return FFlags.Contains(SomeProducts) ? icpSomeProducts : icpAllProducts;
}

void TProjectDescription::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    if (Value == icpSomeProducts)
        FFlags.Include(SomeProducts);
    else
        FFlags.Exclude(SomeProducts);
}

bool TProjectDescription::GetIsBeginningWork()
{
    return FFlags.Contains(BeginningWork);
}

TDateTime TProjectDescription::GetBeginningWorkDate()
{
    // The stored date counts only while the BeginningWork letter is set. Without it the answer is
    // 0, though FBegWorkDate itself is kept and still saved.
    return GetIsBeginningWork() ? FBegWorkDate : 0;
}

bool TProjectDescription::GetIsGUP()
{
    // Both codes must match: 42 with ownership code 13 answers true, 42 with 11 answers false.
    const bool unitary = FOPFCode == 40 || FOPFCode == 41 || FOPFCode == 42 || FOPFCode == 68;
    return unitary && (FKFSCode == 12 || FKFSCode == 13 || FKFSCode == 14);
}

bool TProjectDescription::GetIsOAO()
{
    return FOPFCode == 47 && (GetIsFedFS() || GetIsRegFS() || GetIsMunFS());
}

bool TProjectDescription::GetIsFedFS()
{
    // The ownership groups overlap: code 43 answers true both here and in GetIsRegFS, so callers
    // can't treat the tests as exclusive.
    return FKFSCode == 11 || FKFSCode == 12 || FKFSCode == 31 || FKFSCode == 41 || FKFSCode == 43;
}

bool TProjectDescription::GetIsRegFS()
{
    return FKFSCode == 13 || FKFSCode == 32 || FKFSCode == 42 || FKFSCode == 43;
}

bool TProjectDescription::GetIsMunFS()
{
    return FKFSCode == 14 || FKFSCode == 33;
}

QByteArray TProjectDescription::OptionLetters() const
{
    // Letters come out in ascending byte order, whatever order they were set in. The counter is an
    // int because a quint8 could never reach 256 and the loop would not end.
    QByteArray letters;
    for (int b = 0; b < 256; ++b)
        if (b != NeverKept && FFlags.Contains(quint8(b)))
            letters.append(char(b));
    return letters;
}

// ---- information codes ----------------------------------------------------------------

quint16 TProjectDescription::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    // Each helper stores the value in the destination as one fixed type and returns the code to
    // show it was answered. The caller's destination must be of the type that belongs to the code.
    const auto text = [&](const QString &value) -> quint16 {
        Dst.Ref<QString>("TProjectDescription.GetInfo") = value;
        return Code;
    };
    const auto integer = [&](int value) -> quint16 {
        Dst.StoreInteger(value, "TProjectDescription.GetInfo");
        return Code;
    };
    const auto date = [&](TDateTime value) -> quint16 {
        Dst.Ref<TDateTime>("TProjectDescription.GetInfo") = value;
        return Code;
    };
    switch (Code) {
    case 628: return integer(FCredOrgId);
    case 630: return text(GetEntName());
    // An alias for code 610 with J = 1; the returned number is the one that call gives, not 631.
    case 631: return GetInfo(Dst, 610, 0, 1);
    case 632: return text(GetPrjName());
    case 633: return integer(FProjectType);
    case 634: return integer(FEntType);
    // Only the low seven bits are reported: a stored 0x83 would be answered as 3.
    case 635: return integer(GetLookUpTimeType() & 0x7F);
    case 636: return date(GetDate(GetLookUpStartIndex()));
    case 637: return date(GetDate(GetLookUpStopIndex()));
    case 638: return text(GetLookUpScaledCurrencyName());
    case 639: return text(GetCodeINN());
    case 640: return text(GetCodeOKPO());
    // The two classifier codes are numbers in the fields but are answered as text, 47 as "47".
    case 641: return text(QString::number(FOPFCode));
    case 642: return text(QString::number(FKFSCode));
    case 643: return text(GetScaledCurrencyName());
    default: return TLinkedHostObject::GetInfo(Dst, Code, I, J);
    }
}

// ---- the head ---------------------------------------------------------------------------

void TProjectDescription::SaveHeadToStream(TStream &Stream)
{
    // The order and types here must match the newest branches of LoadHeadFromStream, since nothing
    // in the stream names a field. A field added here needs a version test there, or older files
    // would be read out of step.
    TLinkedHostObject::SaveHeadToStream(Stream);
    WriteInteger(Stream, CalcTypeToActivityCode(FEntType));
    WriteInteger(Stream, FEntNum);
    WriteInteger(Stream, FVarNum);
    WriteString(Stream, GetEntName());
    WriteString(Stream, GetPrjName());
    WriteBoolean(Stream, FIsFact);
    WriteInteger(Stream, FTimeType);
    WriteFloat(Stream, FFromTime);
    WriteFloat(Stream, FToTime);
    WriteInteger(Stream, FActivityType);
    WriteInteger(Stream, FProjectType);
    WriteFloat(Stream, FScaleValue);
    // Written to keep its place in the stream; loading reads it and sets the field to -1.
    WriteInteger(Stream, FGuideID);
    WriteInteger(Stream, FScaleID);
    WriteInteger(Stream, FCurrencyCode);
    WriteInteger(Stream, FInTotal);
    WriteString(Stream, FCurrencyName);
    WriteString(Stream, GetCodeINN());
    WriteString(Stream, GetCodeOKPO());
    WriteString(Stream, FKPPCode);
    WriteString(Stream, FOGRNCode);
    WriteFloat(Stream, FBegWorkDate);
    // The letters are stored as text; loading encodes the string back into the same code page and
    // takes each byte as one letter.
    WriteString(Stream, Cp1251::Decode(OptionLetters()));
    WriteInteger(Stream, FCostSharing);
    WriteInteger(Stream, FKFSCode);
    WriteInteger(Stream, FOPFCode);
    WriteString(Stream, FKFSTitle);
    WriteString(Stream, FOPFTitle);
    WriteInteger(Stream, GetOKVEDId());
    WriteString(Stream, GetOKVEDCode());
}

void TProjectDescription::LoadHeadFromStream(TStream &Stream)
{
    // Each version test below must consume exactly what that version wrote. Values no longer
    // needed are still read, because skipping one would shift every field after it.
    const qint32 v = ReadingFormatVersion();
    TLinkedHostObject::LoadHeadFromStream(Stream);
    FEntType = CalcTypeFromActivityCode(ReadInteger(Stream));
    FEntNum = ReadInteger(Stream);
    FVarNum = ReadInteger(Stream);
    SetEntName(ReadString(Stream));
    FPrjName = ReadString(Stream);
    FIsFact = ReadBoolean(Stream);
    // This check needs both the activity and the fact flag, so it can't come earlier. It stops an
    // unsupported variant before the rest of the head is read.
    if (!IsActivitySupported(GetEditionCode(), FEntType, FIsFact))
        throw Exception(QStringLiteral("Вид деятельности \"%1\" не поддерживается данной программой!")
                            .arg(ActivityNames[FEntType].toString().toLower()));
    FTimeType = ReadEnum(Stream, ttCALENDAR);
    FFromTime = ReadFloat(Stream);
    FToTime = ReadFloat(Stream);

    if (v < 15) {
        // The kind of variant was a single flag then; only fact and plan existed.
        ReadBoolean(Stream);
        FProjectType = FIsFact ? ptFact : ptPlan;
    } else {
        FActivityType = v >= 28 ? ReadInteger(Stream) : CalcTypeToActivityCode(FEntType);
        if (v > 25) {
            FProjectType = ReadEnum(Stream, ptFactMP);
        } else {
            // The kind of a plan variant was counted from the plan then, and
            // an investment variant carried its basis plan variant's number.
            const qint32 kind = ReadInteger(Stream);
            // The stored kind is one less than the enumeration value: 0 becomes TProjectType 1,
            // and -1 is refused. For a fact variant the number is ignored and ptFact is used.
            if (!FIsFact && (kind < 0 || kind + 1 > qint32(ptFactMP)))
                RaiseInvalidValue();
            FProjectType = FIsFact ? ptFact : TProjectType(kind + 1);
            // Only a non-zero kind is followed by the basis variant's number. It is read and
            // dropped, and the lowest 32-bit integer is put in its place.
            if (kind != 0) {
                ReadInteger(Stream);
                FBasisPlanVar = qint32(0x80000000u);
            }
        }
    }

    FScaleValue = ReadFloat(Stream);
    ReadInteger(Stream);
    FGuideID = -1; // the currency directory entry is looked up again after loading
    FScaleID = ReadInteger(Stream);
    FCurrencyCode = ReadInteger(Stream);
    // Before version 24 the field held a currency identifier, which is converted to the ISO code
    // used now.
    if (v < 24)
        FCurrencyCode = CurrencyIdToISOCode(FCurrencyCode);
    if (v < 15) {
        ReadInteger(Stream);
        ReadBoolean(Stream);
    }
    FInTotal = ReadEnum(Stream, veNONE);
    // The value above is still read and checked to keep the stream in step, then replaced for
    // these old files.
    if (v < 4)
        FInTotal = meINTOTAL;
    if (v <= 11)
        ReadInteger(Stream);
    FCurrencyName = ReadString(Stream);
    SetCodeINN(ReadString(Stream));
    SetCodeOKPO(ReadString(Stream));
    // From version 25 the KPP code takes the place in the stream where a branch code and its
    // number stood before.
    if (v >= 25) {
        FKPPCode = ReadString(Stream);
        FBranchCode.clear();
        FBranchCodeId = 0;
    } else {
        FBranchCode = ReadString(Stream);
        FBranchCodeId = ReadInteger(Stream);
    }
    if (v >= 27) {
        FOGRNCode = ReadString(Stream);
        FBegWorkDate = ReadFloat(Stream);
    }
    if (v >= 10) {
        const QByteArray letters = Cp1251::Encode(ReadString(Stream));
        // The set is emptied first, so the letters in the file replace earlier ones instead of
        // adding to them.
        FFlags = TSysCharSet();
        for (char letter : letters)
            FFlags.Include(quint8(letter));
    }
    if (v >= 33)
        FCostSharing = ReadEnum(Stream, icmCOUNT);
    if (v >= 11) {
        FKFSCode = quint16(ReadInteger(Stream));
        FOPFCode = quint16(ReadInteger(Stream));
    }
    if (v >= 17) {
        FKFSTitle = ReadString(Stream);
        FOPFTitle = ReadString(Stream);
    }
    if (v >= 15) {
        SetOKVEDId(ReadInteger(Stream));
        SetOKVEDCode(ReadString(Stream));
    }

    FUnionStatus = 0; // the owner sets the union status after loading
    // These additions must stay after the letters are read, because that step replaces the whole
    // set.
    if (!FIsFact && v < 14)
        IncludeLetters(FFlags, {PlanD, PlanI, PlanK});
    // Files older than version 17 get the full balance if their period reaches the key date of
    // 2004.
    if (v < 17 && FToTime >= KeyDate20040101)
        FFlags.Include(FullBalance);
}

// ---- creation records --------------------------------------------------------------------

void TProjectDescription::CreateParam(void *P)
{
    const TProjectCreateStruct *record = CheckedRecord(P);
    // A period that ends before it starts is refused before anything changes,
    // so that a refused record never leaves a half-filled description.
    if (record->PrjFromTime > record->PrjToTime)
        throw Exception(QStringLiteral("Некорректный период варианта (%1 - %2)!")
                            .arg(ShortDateText(record->PrjFromTime), ShortDateText(record->PrjToTime)));

    // The fields are assigned directly, so the setters' side effects, such as the re-evaluation in
    // SetBalanceViewType, don't run for each one.
    RunInUpdate([&] {
        FEntType = CalcTypeFromActivityCode(record->PrjEntType);
        FEntNum = record->PrjEntNum;
        FVarNum = record->PrjVarNum;
        FEntName = record->PrjEntName.Get();
        FPrjName = record->PrjPrjName.Get();
        FIsFact = WordBoolToBool(record->PrjIsFact);
        // A damaged record must not leave a value outside the enumerations.
        FProjectType = record->PrjProjectType <= ptFactMP ? record->PrjProjectType : ptFact;
        FTimeType = record->PrjTimeType <= ttCALENDAR ? record->PrjTimeType : ttNONE;
        FFromTime = record->PrjFromTime;
        FToTime = record->PrjToTime;
        FActivityType = record->PrjActivityType;
        FGuideID = record->PrjIDGuide;
        FScaleValue = record->PrjScaleValue;
        FScaleID = record->PrjScaleID;
        FCurrencyCode = record->PrjCurrencyCode;
        // Only the low byte counts: 0x0102 is taken as 2. A byte beyond veNONE falls back to
        // meFORUNIT.
        const quint8 inTotal = quint8(record->PrjInTotal & 0xFF);
        FInTotal = inTotal <= veNONE ? TVarExpenses(inTotal) : meFORUNIT;

        const QString flagText = record->PrjFlags.Get();
        // Only these three activities, outside a union, take a method from the letters, and
        // letters that name none give icmGAIN. In other cases FCostSharing keeps its value.
        if ((FEntType == etPRODUCTION || FEntType == etSERVICE || FEntType == etAGRO) && !GetIsUnion()) {
            FCostSharing = LettersToCostSharing(flagText);
            if (FCostSharing == icmNONE)
                FCostSharing = icmGAIN;
        }

        FINNCode = record->PrjINN.Get();
        FOKPOCode = record->PrjOKPO.Get();
        FKPPCode = record->PrjKPP.Get();
        FOGRNCode = record->PrjOGRN.Get();
        FOKVEDId = record->PrjOKVEDId;
        FOKVEDCode = record->PrjOKVEDCode.Get();

        FBranchCode = record->PrjOKONX.Get();
        // An identifier without a branch code would refer to nothing, so it is cleared.
        FBranchCodeId = FBranchCode.isEmpty() ? 0 : record->PrjOKONXId;

        FKFSCode = record->PrjKFSCode;
        FOPFCode = record->PrjOPFCode;
        FKFSTitle = record->PrjKFSTitle.Get();
        FOPFTitle = record->PrjOPFTitle.Get();

        FFlags = TSysCharSet();
        const char *flags = record->PrjFlags.Data;
        // The loop ends at the first zero or at the end of the field, so a field filled to its
        // last byte without a zero is not read past.
        for (size_t i = 0; i < sizeof record->PrjFlags.Data && flags[i] != 0; ++i)
            FFlags.Include(quint8(flags[i]));

        const bool newPrimary = GetIsNewProject() && !GetSecondary();
        if (newPrimary)
            FFlags.Include(FullBalance);
        // These exclusions come after the copy from the record, so the record can't bring either
        // letter in.
        FFlags.Exclude(NeverKept);
        FFlags.Exclude(RemovedAtCreation);
        // The year length follows the owner's setting at creation, so an owner must exist by now.
        IncludeAddOption(TSysCharSet{Year365}, !RequireOwner()->GetFinYear_360());
        if (newPrimary) {
            // The three plan letters go to new primary plans only; the two letters below go to new
            // primary fact variants as well.
            if (!FIsFact)
                IncludeLetters(FFlags, {PlanD, PlanI, PlanK});
            IncludeLetters(FFlags, {NewVariant1, NewVariant2});
        }

        FUnionStatus = record->PrjUnionStatus;
        FBasisPlanVar = record->PrjBasisPlanVar;
        FBegWorkDate = record->PrjBegWorkDate;
        FCredOrgId = record->PrjCredOrg;
    });
}

// The reverse of CreateParam: fills the caller's record from the fields and changes nothing in the
// object.
void TProjectDescription::AskParam(void *P)
{
    TProjectCreateStruct *record = CheckedRecord(P);
    record->PrjEntType = CalcTypeToActivityCode(FEntType);
    record->PrjEntNum = FEntNum;
    record->PrjVarNum = FVarNum;
    record->PrjEntName.Set(FEntName);
    record->PrjPrjName.Set(FPrjName);
    record->PrjIsFact = BoolToWordBool(FIsFact);
    record->PrjProjectType = FProjectType;
    record->PrjActivityType = FActivityType;
    record->PrjUnionStatus = FUnionStatus;
    record->PrjBasisPlanVar = FBasisPlanVar;
    record->PrjTimeType = FTimeType;
    record->PrjFromTime = FFromTime;
    record->PrjToTime = FToTime;
    record->PrjIDGuide = FGuideID;
    record->PrjScaleValue = FScaleValue;
    record->PrjScaleID = FScaleID;
    record->PrjCurrencyCode = FCurrencyCode;
    record->PrjInTotal = FInTotal;
    record->PrjINN.Set(FINNCode);
    record->PrjOKPO.Set(FOKPOCode);
    record->PrjKPP.Set(FKPPCode);
    record->PrjOGRN.Set(FOGRNCode);
    // The round trip through the code page reduces the text to what that code page can hold before
    // it enters the record.
    record->PrjOKONX.Set(Cp1251::Decode(Cp1251::Encode(FBranchCode)));
    record->PrjOKONXId = FBranchCodeId;
    record->PrjKFSCode = FKFSCode;
    record->PrjOPFCode = FOPFCode;
    record->PrjKFSTitle.Set(FKFSTitle);
    record->PrjOPFTitle.Set(FOPFTitle);
    record->PrjOKVEDId = GetOKVEDId();
    record->PrjOKVEDCode.Set(GetOKVEDCode());
    // The field holds 15 letters and the terminating zero; further letters are
    // left out rather than written past the field.
    const QByteArray letters = OptionLetters();
    char *flags = record->PrjFlags.Data;
    // Because OptionLetters sorts by byte value, the letters left out are those with the highest
    // codes: of 20 letters, the 15 lowest stay.
    const size_t n = qMin<size_t>(size_t(letters.size()), sizeof record->PrjFlags.Data - 1);
    std::memcpy(flags, letters.constData(), n);
    // Clearing the whole rest both ends the text and removes letters left from an earlier use of
    // the record: 4 letters are followed by 12 zeros.
    std::memset(flags + n, 0, sizeof record->PrjFlags.Data - n);
    record->PrjBegWorkDate = FBegWorkDate;
    record->PrjCredOrg = FCredOrgId;
}
