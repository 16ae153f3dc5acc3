/*
 * Links the wizard's pages to their hosting window: OnNext and OnPrev change the frame's page
 * index, and the frame's click handlers then show the page.
 */
#include "VarMgrPages.h"

#include "core/Exceptions.h"
#include "views/IDComboBoxes.h"

using namespace Qt::StringLiterals;

void FillIDList(TIDComboBox *Combo, const TValueList &List)
{
    Combo->clear();
    for (const auto &[text, id] : List.Entries)
        Combo->AddItem(text, id);
    Combo->setCurrentIndex(List.Selected);
    // A list of one entry or none leaves nothing to choose, so the box is disabled.
    Combo->setEnabled(Combo->count() > 1);
}

void TpageVarMgrBase::OnNext()
{
    StorePage();
    GetVarMgrFrame()->IncrementPageIdx();
}

void TpageVarMgrBase::OnPrev()
{
    GetVarMgrFrame()->DecrementPageIdx();
}

bool TpageVarMgrBase::IsEditMode() const
{
    return Host()->ExecState() == esEdit;
}

bool TpageVarMgrBase::IsNewMode() const
{
    return Host()->ExecState() == esNew;
}

TwndWizardFrame *TpageVarMgrBase::GetVarMgrFrame() const
{
    Host();
    return MainWnd();
}

IVarMgrHost *TpageVarMgrBase::Host() const
{
    // A cast across two unrelated bases; a page not yet added has a null frame and raises too.
    auto *host = dynamic_cast<IVarMgrHost *>(MainWnd());
    if (!host)
        throw Exception(u"TpageVarMgrBase.GetVarMgrFrame return NIL!"_s);
    return host;
}
