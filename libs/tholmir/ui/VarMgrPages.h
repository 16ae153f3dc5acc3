#pragma once
// The base of the variant wizard's pages. A page reaches the window that
// hosts it through the frame's own operations and the creation record and
// mode the window holds; Next stores the page first, then advances.

#include "WizardFrames.h"

#include "InputData.h"

#include "core/KvorTypes.h"

class TIDComboBox;

// Puts a value list into a combo box and selects its entry.
void FillIDList(TIDComboBox *Combo, const TValueList &List);

// The wizard's modes: the CreateAndShowWizard mode byte.
enum TExecState : quint8 { esNew, esEdit };

// What the pages ask of the wizard window beside the frame's operations.
class IVarMgrHost
{
public:
    // The caller's record; raises when there is none.
    virtual TProjectCreateStruct *GetProjectStruct() const = 0;
    virtual TExecState ExecState() const = 0;

protected:
    ~IVarMgrHost() = default;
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
    TwndWizardFrame *GetVarMgrFrame() const;
    TProjectCreateStruct *GetCreateStruct() const { return Host()->GetProjectStruct(); }

private:
    // The record and mode of the hosting window; raises as GetVarMgrFrame.
    IVarMgrHost *Host() const;
};
