#pragma once
// The description of one variant: the card of its enterprise and the settings
// of the variant itself. It stands at the top of the owner chain of a variant
// and answers the properties every family and item asks of it. It is filled
// from the creation record of the variant wizard (CreateParam), from the head
// of a variant or exchange file (LoadHeadFromStream) and by the setters, and
// fills the creation record back (AskParam) and writes the head
// (SaveHeadToStream).
//
// The head of the description is the first head of every variant file. The
// writer always writes the current layout; the reader follows the format
// version of the file being read (see StreamFormat.h), back to version 3.
//
// Option letters are bytes of the Windows-1251 code page kept in a set; the
// description reads or writes these, and keeps the others unchanged:
//   b  the balance sheet in the full form       1  in the full 2011 form (wins over b)
//   l  abolish by end                           O  indirect costs over some products only
//   j  the enterprise begins work in the plan   5  the year counts 365 days
//   D I K  new plan variants and plan variants of files older than version 14
//   З И (199, 200)  new variants that are not secondary
//   M S V G C N  the cost-sharing method
//   U  never kept: removed at creation, left out of every stored or returned letter string
//   Ы (219)  removed at creation

#include "core/CalcTypes.h"
#include "core/KvorHostObjects.h"
#include "core/KvorObjects.h"

#include <QString>

struct TProjectCreateStruct;

// Letters of the option set that the description handles.
namespace ProjectOptions {
inline constexpr quint8 FullBalance = 'b';
inline constexpr quint8 FullBalance2011 = '1';
inline constexpr quint8 AbolishByEnd = 'l';
inline constexpr quint8 SomeProducts = 'O';
inline constexpr quint8 BeginningWork = 'j';
inline constexpr quint8 Year365 = '5';
inline constexpr quint8 PlanD = 'D';
inline constexpr quint8 PlanI = 'I';
inline constexpr quint8 PlanK = 'K';
inline constexpr quint8 NewVariant1 = 199; // З
inline constexpr quint8 NewVariant2 = 200; // И
inline constexpr quint8 NeverKept = 'U';
inline constexpr quint8 RemovedAtCreation = 219; // Ы
} // namespace ProjectOptions

class TProjectDescription : public TLinkedHostObject
{
    KVOR_OBJECT_CLASS(TProjectDescription)

public:
    // The inherited linked-host constructor, then the defaults of a new description.
    explicit TProjectDescription(TKvorHostObject *AOwner);

    // ---- overrides, in slot order ----
    // Codes 628 and 630 to 643; any other code goes to the inherited operation.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    TTimeType GetTimeType() override { return FTimeType; }
    void SetTimeType(TTimeType Value) override;
    QString DoGetEntName() override { return FEntName; }
    void DoSetEntName(const QString &Value) override { FEntName = Value; }
    QString DoGetPrjName() override { return FPrjName; }
    // A new name marks the variant dirty, unless it is being loaded.
    void DoSetPrjName(const QString &Value) override;
    // "enterprise: variant", or the enterprise name alone when the variant has none.
    QString DoGetFullName() override;
    TCalcType DoGetEntType() override { return FEntType; }
    void DoSetEntType(TCalcType Value) override { FEntType = Value; }
    int DoGetEntNum() override { return FEntNum; }
    void DoSetEntNum(int Value) override { FEntNum = Value; }
    int DoGetVarNum() override { return FVarNum; }
    void DoSetVarNum(int Value) override { FVarNum = Value; }
    int GetActivityType() override { return FActivityType; }
    void SetActivityType(int Value) override { FActivityType = Value; }
    bool GetIsFact() override { return FIsFact; }
    void SetIsFact(bool Value) override;
    TProjectType GetProjectType() override { return FProjectType; }
    bool GetIsUnion() override { return FUnionStatus != 0; }
    quint16 GetUnionStatus() override { return FUnionStatus; }
    bool GetIsInvestPrj() override { return FProjectType == ptInvestOld || FProjectType == ptInvestNew; }
    bool GetIsOldInvestPrj() override { return FProjectType == ptInvestOld; }
    bool GetIsNewInvestPrj() override { return FProjectType == ptInvestNew; }
    // An old investment variant with a basis plan variant (the unset mark is negative).
    bool GetHasBasicPlanPrj() override { return FProjectType == ptInvestOld && FBasisPlanVar > 0; }
    bool GetAbolishByEnd() override;
    TBalanceViewType GetBalanceViewType() override;
    // Changes the balance letters, then lets the balance input re-evaluate the
    // periods its form applies to (see the source).
    void SetBalanceViewType(TBalanceViewType Value) override;
    double DoGetScaleValue() override { return FScaleValue; }
    void DoSetScaleValue(double Value) override;
    int DoGetScaleID() override { return FScaleID; }
    // A new entry forgets the cached currency name.
    void DoSetScaleID(int Value) override;
    int DoGetCurrencyCode() override { return FCurrencyCode; }
    TVarExpenses DoGetInTotal() override { return FInTotal; }
    void DoSetInTotal(TVarExpenses Value) override;
    TIndirectCostsMetod GetCostSharing() override { return FCostSharing; }
    // Swaps the method's letter in the option set along with the method.
    void SetCostSharing(TIndirectCostsMetod Value) override;
    TIndirectCostsByProduct GetIndirectCostByProduct() override;
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value) override;
    int DoGetGuideID() override { return FGuideID; }
    bool GetIsBeginningWork() override;
    // The date only while the enterprise begins work inside the plan, else 0.
    TDateTime GetBeginningWorkDate() override;
    // Stores the date whatever the letter.
    void SetBeginningWorkDate(TDateTime Value) override { FBegWorkDate = Value; }
    QString DoGetCodeINN() override { return FINNCode; }
    void DoSetCodeINN(const QString &Value) override { FINNCode = Value; }
    QString DoGetCodeOKPO() override { return FOKPOCode; }
    void DoSetCodeOKPO(const QString &Value) override { FOKPOCode = Value; }
    quint16 GetCodeKFS() override { return FKFSCode; }
    void SetCodeKFS(quint16 Value) override { FKFSCode = Value; }
    quint16 GetCodeOPF() override { return FOPFCode; }
    void SetCodeOPF(quint16 Value) override { FOPFCode = Value; }
    int GetOKVEDId() override { return FOKVEDId; }
    void SetOKVEDId(int Value) override { FOKVEDId = Value; }
    QString GetOKVEDCode() override { return FOKVEDCode; }
    void SetOKVEDCode(const QString &Value) override { FOKVEDCode = Value; }
    // State or municipal unitary enterprise.
    bool GetIsGUP() override;
    // Open joint-stock company in federal, regional or municipal ownership.
    bool GetIsOAO() override;
    bool GetIsFedFS() override;
    bool GetIsRegFS() override;
    bool GetIsMunFS() override;
    TSysCharSet DoGetAddOptions() override { return FFlags; }
    void DoSetAddOptions(const TSysCharSet &Value) override { FFlags = Value; }
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    // P: a TProjectCreateStruct of size 1019 (EAssertionFailed
    // "PrjDescs: TProjectDescription.CreateParam" otherwise). A period whose
    // first date lies after its last is refused before anything changes.
    void CreateParam(void *P) override;
    // Fills the fields of the record that describe the variant; the others
    // keep what the caller put in.
    void AskParam(void *P) override;

    // ---- fields that no operation answers (for the variant document and its readers) ----
    TDateTime HeadFromTime() const { return FFromTime; }
    TDateTime HeadToTime() const { return FToTime; }
    QString KPPCode() const { return FKPPCode; }
    QString OGRNCode() const { return FOGRNCode; }
    QString KFSTitle() const { return FKFSTitle; }
    QString OPFTitle() const { return FOPFTitle; }
    QString BranchCode() const { return FBranchCode; }
    qint32 BranchCodeId() const { return FBranchCodeId; }
    qint32 BasisPlanVar() const { return FBasisPlanVar; }
    qint32 CredOrgId() const { return FCredOrgId; }
    QString CachedCurrencyName() const { return FCurrencyName; }
    // The option letters in ascending byte order without `U`, as files and
    // the creation record hold them (Windows-1251 bytes).
    QByteArray OptionLetters() const;

protected:
    TCalcType FEntType = etNONE;
    qint32 FEntNum = 0;
    qint32 FVarNum = 0;
    QString FEntName;
    QString FPrjName;
    bool FIsFact = false;
    quint16 FUnionStatus = 0;
    TProjectType FProjectType = ptFact;
    qint32 FActivityType = 0;
    TTimeType FTimeType = ttNONE;
    TDateTime FFromTime = 0;
    TDateTime FToTime = 0;
    double FScaleValue = 0;
    qint32 FGuideID = qint32(0x80000000u);
    qint32 FScaleID = 0;
    qint32 FCurrencyCode = 0;
    QString FINNCode;
    QString FOKPOCode;
    QString FKPPCode;
    QString FOGRNCode;
    quint16 FKFSCode = 0;
    QString FKFSTitle;
    quint16 FOPFCode = 0;
    QString FOPFTitle;
    qint32 FOKVEDId = 0;
    QString FOKVEDCode;
    QString FBranchCode;
    qint32 FBranchCodeId = 0;
    TVarExpenses FInTotal = meFORUNIT;
    TIndirectCostsMetod FCostSharing = icmNONE;
    QString FCurrencyName;
    TSysCharSet FFlags;
    qint32 FBasisPlanVar = qint32(0x80000000u);
    TDateTime FBegWorkDate = 0;
    qint32 FCredOrgId = 0;
};
