/*
 * Assembles the variant wizard on top of the generic frame: the constructor sets the captions and
 * keeps a pointer to the caller's record, InitializeWizard adds the pages the mode asks for, and
 * the pages fetch the record back through GetProjectStruct.
 */
#include "VarMgrFrames.h"

#include "VarCreatePages.h"
#include "VarCreateParamsPages.h"

#include "core/Exceptions.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

TwndVarMgrFrm::TwndVarMgrFrm(QWidget *Owner, quint8 Mode, TProjectCreateStruct *Record)
    : TwndWizardFrame(Owner), m_nMode(Mode), m_nExecState(Mode == 0 ? esNew : esEdit), m_pCreateStruct(Record)
{
    setObjectName(u"wndVarMgrFrm"_s);
    setWindowTitle(u"Менеджер вариантов"_s);
    resize(576, 346);
    btnPrev->setText(u"< На&зад"_s);
    btnNext->setText(u"Впере&д >"_s);
    btnCancel->setText(u"Отмена"_s);
    btnHelp->setText(u"&Помощь"_s);
    btnNext->setFocus();
    // The notice of a duplicate name: no check asks for it, so it stays hidden.
    auto *pnErrMsg = new QLabel(u"Вариант с таким названием уже существует для данного предприятия"_s, this);
    pnErrMsg->setObjectName(u"pnErrMsg"_s);
    pnErrMsg->hide();
}

void TwndVarMgrFrm::SetPageTitle(const QString &Title)
{
    pnPageTitle->setText(Title + u' ');
}

void TwndVarMgrFrm::AddNewVariantPages()
{
    // The order of adding is the order of the pages: the first gets index 0, and the last turns
    // Next into OK.
    AddPage(new TpgVarCreate());
    AddPage(new TpgVarCreateParams());
}

void TwndVarMgrFrm::AddChangeVariantPages()
{
    AddNewVariantPages();
}

TProjectCreateStruct *TwndVarMgrFrm::GetProjectStruct() const
{
    if (!m_pCreateStruct)
        throw Exception(u"ProjectCreateStruct = NIL in TwndVarMgrFrm.GetProjectStruct"_s);
    return m_pCreateStruct;
}

void TwndVarMgrFrm::InitializeWizard()
{
    update();
    // With an empty page list this call returns at once; the one after the pages are added brings
    // up page 0.
    ActivateCurrentPage();
    if (m_nMode == 0)
        AddNewVariantPages();
    else if (m_nMode == 1)
        AddChangeVariantPages();
    ActivateCurrentPage();
    update();
}
