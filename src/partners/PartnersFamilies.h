#pragma once
// The partners section of a plan variant (family 80): the variant's partner
// list, one partner row per partner and status, the summary row of each
// status, one main row per partner with their total, and three revenue rows
// that split the variant's revenue into revenue with VAT, export revenue and
// revenue at a zero rate. The family links its rows after a variant is read,
// evaluates them, feeds the forecast lines of the plan's balance data (family
// 110, group 6), keeps the rows in line with the partner list after the
// customers directory was used, and checks customer repayments against the
// receivables.
//
// Keys: summaries (12000, 1), (18000, 2), (24000, 3), (28000, 4); catch-all
// partner rows (12000, 11), (18000, 12), (24000, 13), (28000, 14), (28000, 15);
// directory partners' rows from ident 21; main rows (0, identity), the
// catch-all partner's (0, -2), the total (0, -1); revenue split (1, 1..3).

#include "core/Families.h"
#include "partners/PartnerLists.h"

#include <array>
#include <memory>

class TBasePartnerItem;
class TMainPartnerItem;
class TPartnerItem;
class TStorageItem;
class TSumPartnerItem;
class TTotalPartnerItem;

inline constexpr quint16 kPartnersFamilyPriority = 59;

// One entry of a forecast-line table: the line (110, 6, Ident), the summary's
// kind exported to it (Idx2, -1 none) and the kind old files converted
// (Idx1); Level and Name are the line's, filled when the family links.
struct TPrognosDef {
    qint16 Ident = 0;
    qint32 Idx1 = -1;
    qint32 Idx2 = -1;
    qint32 Level = 0;
    QString Name;
};
using TPrognosTable = std::array<TPrognosDef, 10>;

class TPartnersFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TPartnersFamily)

public:
    explicit TPartnersFamily(TKvorHostObject *AOwner);
    ~TPartnersFamily() override;

    TPartnersList *PartnersList() const { return FPartnersList.get(); }
    const QString &PartnerNames(TPartnerStatus Status) const;
    TSumPartnerItem *SumCustomer() const { return FSums[0]; }
    TSumPartnerItem *SumSupplier() const { return FSums[1]; }
    TSumPartnerItem *SumInvestor() const { return FSums[2]; }
    TSumPartnerItem *SumDebts() const { return FSums[3]; }
    TTotalPartnerItem *TotalPartner() const { return FTotalPartner.get(); }
    // The forecast tables of the variant's activity: customers, suppliers, investors.
    const TPrognosTable &PrognosTable(int Which) const { return FTables[size_t(Which)]; }

    // ---- operations introduced ----
    TBasePartnerItem *FindByPartnerIdent(qint32 APartnerIdent, TPartnerStatus AStatus);
    TPartnerItem *CreateNewPartnerItem(qint32 APartnerIdent, TPartnerStatus AStatus);
    // A copy of the record joins the list with a main row of its own.
    TMainPartnerItem *AddToPartnersList(const TPartnerDef &Def);
    void CreateItemsForNewProject() override;
    void AutoPrognosis(int GroupNo);
    // Plans the repayments of a group through percentages, or not.
    void SetPercentPlanning(int GroupNo, bool Value);
    // Brings the rows in line with the partner list (after the directory was used).
    void RefreshPartners();

    // ---- inherited operations answered here ----
    void CreateParam(void *P) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *FindItem(qint16 AGroupNo, int AIdent) override;
    qint16 GetNextUserIdent(qint16 Mask) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Reorder(int &) override {}
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    TSumPartnerItem *NewSumRow(TPartnerStatus Status, const QString &Name);
    TPartnerItem *NewPartnerRow(qint16 Ident, qint32 PartnerIdent, TPartnerStatus Status, const QString &Name);
    void LinkRows();
    void NameForecastLines();
    void ConvertOldFiles(qint32 Version);
    void ExportForecastLines(int FromIndex, int ToIndex);
    void SplitRevenue(int FromIndex, int ToIndex);
    void CheckReceivables(int FromIndex);
    TKvorItem *ForecastLine(qint16 Ident);
    // The summary row of a group (12000, 18000, 24000, 28000).
    TSumPartnerItem *SumOfGroup(int GroupNo) const;
    void FreeMainRow(TPartnerDef *Def);

    std::unique_ptr<TPartnersList> FPartnersList;
    std::array<QString, 5> FPartnerNames;
    std::array<TSumPartnerItem *, 4> FSums{};
    std::unique_ptr<TTotalPartnerItem> FTotalPartner;
    std::array<std::unique_ptr<TStorageItem>, 3> FGains;
    std::array<TPrognosTable, 3> FTables;
    int FCurrentFactor = 1;
};

// The forecast tables by activity: customers (0), suppliers (1), investors (2).
TPrognosTable PrognosTableOf(int Which, TCalcType Activity);
