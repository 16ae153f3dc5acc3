/*
 * Reads the list of variant templates and writes one variant file for each row. ReadTemplateRows
 * turns the words of templates.tsv into codes and accepts a row only if its file name is the one
 * TemplateFileName derives from them. WriteTemplates then creates a project for each row, makes
 * its families, fills them through the table of builders and saves it under that name.
 */
#include "VariantTemplates.h"

#include "assets/FundsFamily.h"
#include "assets/InvestFamilies.h"
#include "assets/OperationFamilies.h"
#include "assets/PlanExpensesFamily.h"
#include "assets/PlanGainFamily.h"
#include "assets/TaxFamily.h"
#include "assets/ServiceFamily.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanServiceFamily.h"
#include "economics/ProductFamily.h"
#include "partners/GoodsFamilies.h"
#include "reported/BudgetFamilies.h"
#include "reported/FactTemplateRows.h"
#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the families of a template are filled with beyond what creating them
// gives: each builder looks for its own family and leaves the others alone.
using TTemplateBuilder = void (*)(TFamily *Family);
// WriteTemplates hands a family to all of these in order before it goes on to the next family, so
// for one family the sample builders at the end run after those that make its totals. A new
// builder that needs rows made by another must stand after it.
const TTemplateBuilder kTemplateBuilders[] = {
    &FillBudgetRowsFromCatalogue, &FillProductFamilyRoot, &FillCostPriceFamilyRows, &FillFundsFamilyRows,
    &FillInvestFamilyRoot,        &FillGoodsFamilyRows,   &FillTradeExpensesRows,   &FillTaxFamilyRows,
    &FillPlanServiceFamilyRoot,   &FillPlanGainFamilyRoot, &FillPlanExpensesFamilyRows,
    &FillFactGainRoot,            &FillFactProfitRows,     &FillFactCostRows,       &FillOperationFamilyRows,
    &FillFactSampleRows,
    // The sample kinds go under the totals made above.
    &FillProductFamilySample,     &FillPlanServiceFamilySample, &FillGoodsFamilySample};

} // namespace

// The generator installs this as the Today hook of the project files before it saves anything, so
// the date does not depend on the day of the build.
double TemplateSaveDate()
{
    return EncodeDate(2018, 6, 21);
}

std::vector<TemplateRow> ReadTemplateRows(const QString &SourcesFolder)
{
    static const std::map<QString, TCalcType> kinds = {
        {u"etPRODUCTION"_s, etPRODUCTION}, {u"etTRADE"_s, etTRADE}, {u"etSERVICE"_s, etSERVICE},
        {u"etAGRO"_s, etAGRO},             {u"etOTHER"_s, etOTHER}, {u"etSIMPLE"_s, etSIMPLE}};
    static const std::map<QString, TProjectType> types = {
        {u"ptFact"_s, ptFact}, {u"ptPlan"_s, ptPlan}, {u"ptStrategic"_s, ptStrategic}, {u"ptFactMP"_s, ptFactMP}};
    const TsvSource src = ReadTsv(SourcesFolder + u"/templates.tsv"_s, {u"file"_s, u"fact"_s, u"activity"_s, u"type"_s});
    std::vector<TemplateRow> rows;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        TemplateRow row;
        row.FileName = r[0];
        if (r[1] != u"fact"_s && r[1] != u"plan"_s)
            src.Fail(i, u"fact must be fact or plan, not \"%1\""_s.arg(r[1]));
        row.IsFact = r[1] == u"fact"_s;
        // Checked before the look-up, so an unknown word ends as a SourceError with its line and
        // not as the std::out_of_range that at would throw.
        if (!kinds.count(r[2]))
            src.Fail(i, u"unknown kind of activity \"%1\""_s.arg(r[2]));
        row.ActivityCode = CalcTypeToActivityCode(kinds.at(r[2]));
        if (!types.count(r[3]))
            src.Fail(i, u"unknown project type \"%1\""_s.arg(r[3]));
        row.ProjectType = types.at(r[3]);
        // The record is filled only to ask for the file name, from the same three values
        // WriteTemplates later sets. A mismatch stops here, before any template is written.
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = row.ActivityCode;
        record.PrjIsFact = BoolToWordBool(row.IsFact);
        record.PrjProjectType = TProjectType(row.ProjectType);
        const QString expected = TemplateFileName(record);
        if (expected != row.FileName)
            src.Fail(i, u"a variant of this kind reads \"%1\", not \"%2\""_s.arg(expected, row.FileName));
        // Two rows with one name would be saved to the same path, the later over the earlier.
        // Comparing with the rows accepted so far reports the second of them.
        for (const TemplateRow &other : rows)
            if (other.FileName == row.FileName)
                src.Fail(i, u"duplicate key: \"%1\" is given twice"_s.arg(row.FileName));
        rows.push_back(row);
    }
    return rows;
}

// The rows a template carries for the sections that read them.
static void AddTemplateRows(TProject *V)
{
    // The two rates of the rates window; the loan servicing and the
    // statements read them through the service family.
    if (auto *service = dynamic_cast<TServiceFamily *>(V->GetFamilies(kServiceFamilyNo))) {
        // Rows 1 and 2 are the keys of the two rates. A variant whose family set has no service
        // family is passed over.
        service->TakeOrCreate(1, u"Ставка рефинансирования Банка России, %"_s);
        service->TakeOrCreate(2, u"Предельная ставка процентов по долговым обязательствам в иностранной валюте, %"_s);
    }
}

void WriteTemplates(TProjectManager &Manager, const std::vector<TemplateRow> &Rows, const QString &OutFolder)
{
    // Each row gets a project of its own, which is freed at the end of the pass, before the next
    // one is created.
    for (const TemplateRow &row : Rows) {
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = row.ActivityCode;
        record.PrjActivityType = row.ActivityCode;
        record.PrjIsFact = BoolToWordBool(row.IsFact);
        record.PrjProjectType = TProjectType(row.ProjectType);
        record.PrjTimeType = ttYEAR;
        // The period runs from 1 January 2017 to 1 January 2018, a single step of the yearly time
        // type set above.
        record.PrjFromTime = EncodeDate(2017, 1, 1);
        record.PrjToTime = EncodeDate(2018, 1, 1);
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        // The variant leaves the manager's list when it is freed.
        std::unique_ptr<TProject> project(new TProject(&Manager));
        // The record goes in first, then Init, then the families: the builders below walk the
        // project's items, so they would find no family to fill before KvorCreateFamilies has run.
        project->CreateParam(&record);
        project->SetIsCreateNewProject(true);
        project->Init(nullptr);
        KvorCreateFamilies(project.get());
        // Families whose rows a new variant takes from its template get them here.
        for (int k = 0; k < project->GetCount(); ++k)
            if (auto *family = dynamic_cast<TFamily *>(project->GetItems(k)))
                for (const TTemplateBuilder builder : kTemplateBuilders)
                    builder(family);
        // The families are sorted once the builders are done; AddTemplateRows finds its family by
        // number, not by place, so it can follow the sort.
        project->SortFamilies();
        AddTemplateRows(project.get());
        project->SaveToFile(OutFolder + u'/' + row.FileName);
    }
}
