#pragma once
// The variant wizard window. It holds the caller's creation record and the
// mode, and creates the pages of the mode (VarMgrPages.h), which write into
// the record as the user moves on.

#include "VarMgrPages.h"
#include "WizardFrames.h"

#include "core/KvorTypes.h"

class TwndVarMgrFrm : public TwndWizardFrame, public IVarMgrHost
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
    TProjectCreateStruct *GetProjectStruct() const override;
    // Builds the pages of the mode and shows the first.
    virtual void InitializeWizard();

    quint8 Mode() const { return m_nMode; }
    TExecState ExecState() const override { return m_nExecState; }

private:
    quint8 m_nMode;
    TExecState m_nExecState;
    TProjectCreateStruct *m_pCreateStruct;
};
