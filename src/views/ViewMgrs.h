#pragma once
// The view manager: the view link of one open variant. The project manager
// creates one per open variant; from then on the view manager owns the
// variant and its data windows. It opens windows by view kind, reopens the
// windows that were open when the variant was last closed (Projects.ini),
// keeps the current window and the current variant in step, passes private
// messages to its windows, recalculates the variant on request and drives
// the export of the current window.

#include "core/ViewKinds.h"
#include "views/PrimaryForms.h"

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

using TViewActionProc = std::function<void(TPrimaryForm *AnObject, void *Arg)>;
using TViewCompareFunc = std::function<bool(TPrimaryForm *AnObject, void *Arg)>;

class TViewManager : public TViewLink
{
public:
    // Owns AProject from now on.
    explicit TViewManager(TKvorHostObject *AProject);
    // Stores the open windows, closes them and frees the variant.
    ~TViewManager() override;
    const char *ClassName() const override { return "TViewManager"; }

    TKvorHostObject *GetProject() const { return FProject; }
    // The kind of the last reflector window the user closed; the balance sheet when none.
    quint16 LastViewType() const { return FLastViewType == 0 ? VkBalance : FLastViewType; }
    const QRect &LastViewBounds() const { return FLastViewBounds; }
    TPrimaryForm *Views(int Idx) const;
    void SetViews(int Idx, TPrimaryForm *Value);

    // ---- operations introduced, in the class's own order ----
    bool Attach(TPrimaryForm *AForm) override;
    bool Detach(TPrimaryForm *AForm) override;
    virtual int Add(TPrimaryForm *Value);
    virtual void Delete(int Idx);
    virtual int IndexOf(TPrimaryForm *AItem) const;
    virtual void Insert(int Idx, TPrimaryForm *Value);
    virtual void Remove(TPrimaryForm *Value);
    virtual void ForEachView(const TViewActionProc &Action, void *Arg);

    // ---- the link's operations ----
    TKvorHostObject *DoGetProject() override { return FProject; }
    int GetActiveFactors(int FamilyNo) override;
    void SetActiveFactors(int FamilyNo, int Value) override;
    bool DoGetColumnarInput() override;
    bool DoGetUserReportMode() override { return FUserReportMode; }
    void DoSetUserReportMode(bool Value) override { FUserReportMode = Value; }
    // Recalculates the variant, then refreshes the windows once.
    void RecalcProject(qint16 AFamilyNo, int AStart, int AStop) override;
    // The variant was recalculated: the windows refresh and the main window is
    // told. Nothing while the view manager's own recalculation runs, which
    // refreshes once at its end.
    void ProjectRecalculated();
    void UpdateViews() override;
    void InvalidateView(quint16 AViewType) override;
    void DeleteZoomViews(TKvorObject *AItem, quint16 Descriptor) override;
    void UpdateZoomViews(quint32 Msg, TKvorObject *AItem, quint16 Descriptor) override;
    void NotyfyAttached(TPrimaryForm *AForm) override;

    // ---- windows ----
    TPrimaryForm *CreateFirstView();
    TPrimaryForm *CreateAnyView(quint16 Descriptor);
    TPrimaryForm *CreateZoomView(quint16 Descriptor, TKvorObject *AItem);
    TPrimaryForm *CreateGraphicView();
    void ShowViews(const std::vector<int> &Kinds);
    void CloseViews(const std::vector<int> &Kinds);
    void CloseViewWithID(quint16 Kind);
    void CloseAnlViews();
    TPrimaryForm *FirstViewThat(const TViewCompareFunc &Comp, void *Arg) const;
    static bool ViewIsLocked(TPrimaryForm *AForm, void *Arg);
    bool HasLockedViews() const;
    void LockViews(bool Enable);
    void MarkViews(bool Enable);

    // ---- exports ----
    bool CanShowGraphics();
    bool CanExportToWord();
    bool CanExportToExcel();
    bool CanExportToText();
    void ExportCurrentViewToText();
    void ExportCurrentViewToMSWord();
    void ExportCurrentViewToMSExcel();
    bool CheckExcelVersion();
    int ExcelVersion() const { return FExcelVersion; }
    // The open windows of the variant into Projects.ini.
    void StoreToIniFile();

    // ---- the windows' handlers ----
    void DoOnViewActivate(TPrimaryForm *AForm);
    void DoOnViewClose(TPrimaryForm *AForm, bool &Action);
    // Queues the message for every window, in list order.
    void DoPostMessage(quint16 Msg, quint16 WParam, intptr_t LParam);

protected:
    bool HandleMessage(TMessage &M) override;

private:
    void VMMakeFirst();
    void RecalcOutput();
    void ShowCreatedView(TPrimaryForm *AForm);
    void BringToFront(TPrimaryForm *AForm);
    TKvorHostObject *RequireProject(const char *Place) const;

    TKvorHostObject *FProject = nullptr;
    quint16 FLastViewType = 0;
    QRect FLastViewBounds;
    bool FUserReportMode = false;
    int FExcelVersion = 0;
    bool FRecalculating = false;
};

// A view manager for a variant; null when it could not be made.
TViewManager *CreateViewManager(TKvorHostObject *AProject);

// What a command that this program does not have tells the user.
const QString &NotImplementedMenuText();

// The "Activity" text of a kind of activity (taken modulo 128).
QString ActivityIniName(int EntType);
// "Fact" or "Plan", with "_Union" for a union variant.
QString VarTypeIniName(bool IsFact, bool IsUnion);
