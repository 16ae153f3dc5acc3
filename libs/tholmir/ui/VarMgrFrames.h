#pragma once
// The variant wizard window and the base of its pages. The window holds the
// caller's creation record and the mode; its pages write into the record as
// the user moves on (Next stores the page first, then advances).

#include "WizardFrames.h"

#include "InputData.h"

#include "core/KvorTypes.h"

class TIDComboBox;

// Puts a value list into a combo box and selects its entry.
void FillIDList(TIDComboBox *Combo, const TValueList &List);

// The wizard's modes: the CreateAndShowWizard mode byte.
enum TExecState : quint8 { esNew, esEdit };

class TwndVarMgrFrm : public TwndWizardFrame
{
    Q_OBJECT
public:
    // Mode is the caller's mode byte: 0 new, 1 change, anything else a frame without pages.
    TwndVarMgrFrm(QWidget *Owner, quint8 Mode, TProjectCreateStruct *Record);

    void SetPageTitle(const QString &Title) override;

    // ---- operations introduced, in the class's own order ----
    virtual void AddNewVariantPages();
    virtual void AddChangeVariantPages();
    // The caller's record; raises when there is none.
    virtual TProjectCreateStruct *GetProjectStruct() const;
    // Builds the pages of the mode and shows the first.
    virtual void InitializeWizard();

    quint8 Mode() const { return m_nMode; }
    TExecState ExecState() const { return m_nExecState; }

private:
    quint8 m_nMode;
    TExecState m_nExecState;
    TProjectCreateStruct *m_pCreateStruct;
};

class TpageVarMgrBase : public TwndWizardPage
{
    Q_OBJECT
public:
    explicit TpageVarMgrBase(QWidget *Owner = nullptr) : TwndWizardPage(Owner) {}

    void OnNext() override;
    void OnPrev() override;

    // ---- operations introduced, in the class's own order ----
    // Writes the page's controls into the record.
    virtual void StorePage() {}
    bool IsEditMode() const;
    bool IsNewMode() const;

    // The hosting wizard window; raises when the page sits in another frame.
    TwndVarMgrFrm *GetVarMgrFrame() const;
    TProjectCreateStruct *GetCreateStruct() const { return GetVarMgrFrame()->GetProjectStruct(); }
};
