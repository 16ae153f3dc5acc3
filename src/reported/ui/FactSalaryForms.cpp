/*
 * Two labour windows over the reported data. One only decides which class of row the plan's labour
 * window creates, the other finds its own root and builds its rows itself. CreateRootReflector
 * settles the family number and FRootSt, and miInsertClick reads FRootSt when it may have to offer
 * the root as the parent. BuildNewItem works only from the family and parent it is handed.
 */
#include "reported/ui/FactSalaryForms.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/ViewKinds.h"
#include "economics/EcoItems.h"
#include "views/ReflexForms.h"

using namespace Qt::StringLiterals;

namespace {
const QString kSalaryTotalName = u"Оплата труда, всего"_s;
constexpr qint16 kFactCosts = 1;
constexpr qint16 kPlanExpenses = 21;
} // namespace

// ---- TIOFactSalaryForm ----------------------------------------------------------------------------

TIOFactSalaryForm::TIOFactSalaryForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPromSalaryForm(AViewLink, AViewType, u"Трудовые ресурсы"_s)
{
}

// A parent in group 2 gives TFactVarExpenseItem; a parent in group 4, or no parent, gives
// TEcoItem.
void TIOFactSalaryForm::GetItemClassName(TKvorItem *AParent, QString &Name)
{
    Name = AParent && AParent->GetGroupNo() == 2 ? u"TFactVarExpenseItem"_s : u"TEcoItem"_s;
}

// ---- TSalaryForOtherForm --------------------------------------------------------------------------

TSalaryForOtherForm::TSalaryForOtherForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOSalaryForm(AViewLink, AViewType, u"Трудовые ресурсы"_s)
{
}

void TSalaryForOtherForm::CreateRootReflector()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TSalaryForOtherForm.CreateRootReflector");
    // The family is set before the search below, which reads it back through FamilyNo(): 1 in a
    // fact project, 21 in a plan.
    SetFamilyNo(project->GetIsFact() ? kFactCosts : kPlanExpenses);
    auto *family = dynamic_cast<TFamily *>(project->SearchObject(qint16(FamilyNo()), 0, 0));
    auto *root = family ? dynamic_cast<TCustomEcoItem *>(family->FindItemWord(0, 2)) : nullptr;
    KVOR_ASSERT(root, "TSalaryForOtherForm.CreateRootReflector");
    FRootSt = root;
    // FRootSt is renewed on every call, but an existing reflector is kept, so a repeated call does
    // not create a second one.
    if (!FRootReflector)
        FRootReflector = new TSalaryReflector(FRootSt, this, kSalaryTotalName);
}

TKvorItem *TSalaryForOtherForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    auto *family = dynamic_cast<TFamily *>(AFamily);
    KVOR_ASSERT(family && parent, "TSalaryForOtherForm.BuildNewItem");
    const QString className = family->GetFamilyNo() == kPlanExpenses ? u"TExpensesItem"_s : u"TEcoItem"_s;
    TKvorObject *made = family->CreateNewKvorObject(className);
    auto *row = dynamic_cast<TKvorItem *>(made);
    // A created object that is not a TKvorItem still belongs to this function and is deleted
    // before the exception leaves.
    if (!row) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (TSalaryForOtherForm.BuildNewItem)"_s);
    }
    row->SetParentGroupNo(parent->GetGroupNo());
    row->SetParentIdentNo(parent->GetIdentNo());
    row->SetGroupNo(parent->GetGroupNo());
    row->SetHelpContext(parent->GetHelpContext());
    // The new ident is drawn for the row's own group, so SetGroupNo has to come first.
    row->SetIdentNo(family->GetNextUserIdent(row->GetGroupNo()));
    row->SetParent(parent);
    // A labour row keeps its payroll data only with the labour flags.
    TEcoFlags flags;
    InitCreateStruct(parent, flags);
    row->SetEcoFlags(flags, true);
    row->Init(nullptr);
    return row;
}

void TSalaryForOtherForm::miInsertClick()
{
    TKvorItem *root = FRootSt;
    InsertNewItem(
        [](TKvorItem *Item, bool) {
            return Item && Item->GetGroupNo() != 0 && Item->GetGroupNo() != 6 ? Item->GetName() : kSalaryTotalName;
        },
        [root](TKvorItem *Item) -> TKvorItem * {
            KVOR_ASSERT(Item, "GetParentFunc");
            const qint16 parentGroup = Item->GetParentGroupNo();
            if ((parentGroup == 0 || parentGroup == 6) && Item->GetParentIdentNo() == 0)
                return nullptr;
            // Rows of group 6 get no parent here, whatever they hang under.
            if (Item->GetGroupNo() == 6)
                return nullptr;
            if (Item->GetParentIdentNo() != 0 && parentGroup != 6)
                return Item->GetParent();
            // Reached when the parent ident is 0 in another group, or the parent is in group 6. A
            // row under (2, 5) has already returned its own parent; one under (2, 0) gets the
            // root, and only if the root has a deleted child.
            for (int i = 0; root && i < root->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(root->GetItems(i)); child && child->EcoFlagSet(efDELETED))
                    return root;
            return nullptr;
        });
}

void RegisterFactSalaryExpandRules()
{
    for (quint16 view : {VkFactSalary, VkSalaryForOther}) {
        // Both views get the same two rules, and only for family 1; the plan family 21 gets none
        // here.
        RegisterExpandRule(view, {kFactCosts, 2, 7});
        RegisterExpandRule(view, {kFactCosts, 4, 33});
    }
}
