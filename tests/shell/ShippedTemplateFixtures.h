#pragma once
// Variants made from the shipped templates over the shipped global
// information, as the new-variant command makes them.
//
//   class MyTests : public ShippedTemplates {};
//   TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));

#include "common/LoanFixtures.h"
#include "common/ManagerFixtures.h"
#include "common/ScriptedMessageService.h"

#include "core/ErrorLists.h"
#include "core/FlagLetters.h"
#include "core/StreamFormat.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ReferenceFolders.h"
#include "statements/FinLocalItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The program's family sets and the shipped global information, in a
// manager (of class TManager) whose view managers record.
template <class TManager>
class ShippedTemplatesWith : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProjectFixtureClasses();
        for (int k = 0; k < kFamilySetCount; ++k)
            m_saved[k] = FamilySet(TFamilySetKind(k));
        InitFamilySets();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
    }
    void TearDown() override
    {
        Manager.CloseAllProjects(true);
        SetTemplatesFolder(QString());
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
    }

    ScriptedManagerServices Services;
    ScriptedMessageService Messages;
    TManager Manager;

private:
    QStringList m_saved[kFamilySetCount];
};

using ShippedTemplates = ShippedTemplatesWith<TProjectManager>;

struct TemplateKind {
    const char *File;
    bool IsFact;
    TCalcType Kind;
    TProjectType Type;
};

inline const TemplateKind kTemplateKinds[] = {
    {"UsnoInput.FCT", true, etSIMPLE, ptFact},
    {"SMPInput.FCT", true, etPRODUCTION, ptFactMP},
    {"TradeSMPInput.FCT", true, etTRADE, ptFactMP},
    {"ServiceSMPInput.FCT", true, etSERVICE, ptFactMP},
    {"AgroSMPInput.FCT", true, etAGRO, ptFactMP},
    {"OtherSMPInput.FCT", true, etOTHER, ptFactMP},
    {"FactInput.FCT", true, etPRODUCTION, ptFact},
    {"FactTradeInput.FCT", true, etTRADE, ptFact},
    {"FactServiceInput.FCT", true, etSERVICE, ptFact},
    {"FactAgroInput.FCT", true, etAGRO, ptFact},
    {"FactOtherInput.FCT", true, etOTHER, ptFact},
    {"PlanInput.PLN", false, etPRODUCTION, ptPlan},
    {"PlanTradeInput.PLN", false, etTRADE, ptPlan},
    {"PlanServiceInput.PLN", false, etSERVICE, ptPlan},
    {"PlanAgroInput.PLN", false, etAGRO, ptPlan},
    {"PlanOtherInput.PLN", false, etOTHER, ptPlan},
    {"StratInput.PLN", false, etPRODUCTION, ptStrategic},
    {"StratTradeInput.PLN", false, etTRADE, ptStrategic},
    {"StratServiceInput.PLN", false, etSERVICE, ptStrategic},
    {"StratAgroInput.PLN", false, etAGRO, ptStrategic},
    {"StratOtherInput.PLN", false, etOTHER, ptStrategic},
};

// The name of a test of a table over the templates: the template's file name.
inline std::string TemplateTestName(const ::testing::TestParamInfo<TemplateKind> &Info)
{
    std::string name = Info.param.File;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

inline TProjectCreateStruct NewVariantRecord(const TemplateKind &K)
{
    TProjectCreateStruct record = MakeCreateRecord(
        {.IsFact = K.IsFact, .Kind = K.Kind, .TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1),
         .To = EncodeDate(2014, 1, 1), .VarNum = kProjectNone});
    record.PrjProjectType = K.Type;
    return record;
}

// The (ident, text) of the entries of a problem list at one period and code.
inline std::vector<std::pair<int, QString>> ProblemsAt(const TErrorList *List, int Period, int Code)
{
    std::vector<std::pair<int, QString>> found;
    for (int k = 0; List && k < List->Count(); ++k)
        if (List->GetDateIndices(k) == Period && List->GetErrorCode(k) == Code)
            found.emplace_back(List->GetIdentNos(k), List->GetStrings(k));
    return found;
}

// The codes of a statement family's lines at a period, in the order of the
// form (the lines of the extended views left out), as the statement windows
// list them in the standard view.
inline std::vector<int> FormCodes(TFamily *Family, int R)
{
    std::vector<TFinLocalInpItem *> lines;
    for (int k = 0; k < Family->GetCount(); ++k) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(Family->GetItems(k));
        if (line && !line->XGet_Name(R).isEmpty() && line->XGetCode(R) > 0 &&
            !line->XGetFlags(R).Contains(ffExtend2011Items) &&
            !line->XGetFlags(R).Contains(ffNonSt2004Items))
            lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [&](auto *a, auto *b) { return a->XGetOrder(R) < b->XGetOrder(R); });
    std::vector<int> codes;
    for (TFinLocalInpItem *line : lines)
        codes.push_back(line->XGetCode(R));
    return codes;
}

// Stores an amount in thousands (the display scale of the templates) in one
// column of a statement line at a period and marks the line, as an entry does.
inline void SetThousands(TFinLocalInpItem *Line, int Period, int Column, double Thousands)
{
    ASSERT_NE(Line, nullptr);
    Line->SetFinData(Period, Column, Currency::FromDouble(Thousands * 1000));
    Line->SetModify();
}

inline TFinLocalInpItem *InputLine(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalInpItem *>(V->SearchObject(Family, Group, Ident));
}

// A variant saved at Path read back the way the program opens one: families
// of its kind created or dropped, linked and evaluated. The caller frees it.
// A new rouble credit of 1000 at 16 % a year, running from period 1 to 4,
// added to the loans family of a plan as its dialog adds it.
inline TLoanItem *AddEquipmentLoan(TProject *V, TLoansFamily *Loans)
{
    return AddLoanAgreement(V, Loans, loNewCredit, QStringLiteral("Кредит на оборудование"), 4, 1000, kRoubleCurrencyCode,
                            16);
}

inline TProject *ReopenSavedVariant(TProjectManager &Manager, const QString &Path)
{
    // A file that fails to open leaves nothing behind.
    auto owned = std::make_unique<TProject>(&Manager);
    TProject *reopened = owned.get();
    reopened->LoadFromFile(Path);
    const TStreamFormatVersionGuard reading(reopened->FileFormatVersion());
    KvorCreateFamilies(reopened);
    KvorDropExtraFamilies(reopened);
    reopened->SortFamilies();
    reopened->Init(nullptr);
    reopened->SetInUse(true);
    reopened->ParseFamilies();
    reopened->EvaluateAll();
    reopened->SetInUse(false);
    return owned.release();
}

// A variant file opened as the open command opens it, then evaluated whole.
inline TProject *ReopenEvaluated(TProjectManager &Manager, const QString &Path)
{
    auto *v = new TProject(&Manager);
    v->LoadFromFile(Path);
    const TStreamFormatVersionGuard reading(v->FileFormatVersion());
    KvorCreateFamilies(v);
    KvorDropExtraFamilies(v);
    v->SortFamilies();
    v->Init(nullptr);
    v->SetInUse(true);
    v->ParseFamilies();
    v->EvaluateAll();
    v->SetInUse(false);
    return v;
}

// A variant saved to a file of its own and opened again as the open command
// opens it, then evaluated whole.
inline std::unique_ptr<TProject> SavedAndReopened(TProjectManager &Manager, TProject *V)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("000001.var"));
    V->SaveToFile(path);
    return std::unique_ptr<TProject>(ReopenEvaluated(Manager, path));
}
