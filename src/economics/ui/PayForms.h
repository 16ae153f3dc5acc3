#pragma once
// The payment windows: a handful of lines for one root row (a partner row
// or a material row), one line per kind of payment and one column per
// period. `TfmPayForm` shows the root's name in its header row and takes
// its root from the view manager when it is opened as a detail window;
// `TfmSumPay` adds one footer line with a total. Every line is a
// `TPayReflector` that shows one data kind of the root in every period.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

#include <functional>

// The detail windows' side of $B0E2 and $B0E3: the first answers Root (in
// the result), the second hands its item to SetRoot. False for any other message.
bool HandleRootItemMessage(TMessage &M, TKvorItem *Root, const std::function<void(TKvorItem *)> &SetRoot);

class TPayReflector : public TPlanEcoReflector
{
public:
    TPayReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias, int AIdxData = 0)
        : TPlanEcoReflector(AItem, AForm, AnAlias), FIdxData(AIdxData)
    {
    }
    const char *ClassName() const override { return "TPayReflector"; }

    int IdxData() const { return FIdxData; }
    void SetIdxData(int Value) { FIdxData = Value; }

    int ConvertIndex(int) override { return FIdxData; }
    TTypeEcoData DataType(int) override { return dtCost; }
    // The window decides line by line.
    bool GetCanEdit(int, int) override { return true; }
    int GetLevel() override { return 1; }

protected:
    int FIdxData = 0;
};

// The summary line.
class TSumPayReflector : public TPayReflector
{
public:
    using TPayReflector::TPayReflector;
    const char *ClassName() const override { return "TSumPayReflector"; }
    int GetLevel() override { return 0; }
    TColor GetColors(int, int) override { return 0x808000; }   // teal
};

class TfmPayForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TfmPayForm(TViewLink *AViewLink, quint16 AViewType,
               const QString &DesignCaption =
                   QStringLiteral("Базовая форма для расходов, связанные с приобретением и реализацией товара"));
    const char *ClassName() const override { return "TfmPayForm"; }

    TKvorItem *RootSt() const { return FRootSt; }

    // ---- operations introduced, in the class's own order ----
    virtual void SetRootItem(TKvorItem *Row);
    // Whether the header line shows the root's values beside its name.
    virtual bool ShowRootValues() { return false; }

    // ---- inherited operations answered here ----
    bool HasRootItem() override { return true; }
    QString GetAliasCaption() override { return StoredCaption(); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    int CalcFirstColWidth() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // A line of the root that shows data kind Kind in every period.
    TPayReflector *AddPayLine(const QString &Caption, int Kind);
    // The stored caption becomes the root's owner name (GetRootItemName)
    // followed by Registered, and the window's text follows it.
    void CaptionAfterOwner(const QString &Registered);

    TKvorRef<TKvorItem> FRootSt;
};

class TfmSumPay : public TfmPayForm
{
    Q_OBJECT

public:
    TfmSumPay(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    ~TfmSumPay() override;
    const char *ClassName() const override { return "TfmSumPay"; }

    TPayReflector *FooterReflector() const { return FFooterReflector; }

    // ---- inherited operations answered here ----
    TReflector *GetFooterReflectors(int Index) override { return Index == 0 ? FFooterReflector : nullptr; }
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void FreeRootReflector() override;
    // The root goes above the table, the footer line below it.
    bool HasFooter() override { return false; }
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    bool HandleMessage(TMessage &M) override;
    // Replaces the footer line (the old one is freed).
    void SetFooterReflector(TPayReflector *Value);

    TPayReflector *FFooterReflector = nullptr;
};
