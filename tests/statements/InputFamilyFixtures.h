#pragma once
// Variants that hold the program's input statement families over a small
// catalogue of the balance sheet, the income statement and the additional
// data, built in code under the test world's project manager.
//
//   InputWorld world;                                  // StatementWorld + lines below
//   InputVariant v(world, {.TimeType = ttQUARTER});
//   v.Set(104, 0, 1110, 3, 0, 1500.0);                 // period 3, column 0
//   v.Evaluate();
//
// Balance (group 0), named in every edition unless said otherwise:
//   1110, 1150 entered; 1100 = 1110 + 1150; 1600 assets total = 1100 (from 2011)
//   1300, 1500 entered; 1700 liabilities total = 1300 + 1500 (from 2011)
//   3000 assets total, 7000 liabilities total (up to 2007)
//   2390 entered, checked against 2391; 2300, 2400 entered, 2300 (code 12301
//   from 2011) checked against its «из нее» line 2310;
//   and the lines the conversions move (entered, no formulas).
// Income statement (group 1): 2110, 2120 entered; 2100 = 2110 - 2120 (formula 2);
//   100 revenue, 200 costs, 1400 profit before tax entered; 290 entered and
//   checked against 100 - 200; 900, 1000, 1200, 1300, 1600, 1700, 1900 entered.
// Additional data: (2, 8000) and (2, 8010); (4, 9480), (4, 9650), (4, 9680);
//   the balance line (0, 6400); shares (5, 100).
// Single-column lines (group 6, income and expenses): 1000 = 1100 + 1200,
//   2000 = 2010 + 2020, where 1200 and 2020 are permanent user lines; group 7
//   (property): 2400, 2440, 6200, 6280.

#include "common/ProjectFixtures.h"
#include "core/CurrencyGuides.h"
#include "core/ErrorLists.h"
#include "core/Streams.h"
#include "statements/FinBalanceFamilies.h"
#include "StatementFixtures.h"

#include <QStringList>

class InputWorld : public StatementWorld
{
public:
    InputWorld()
    {
        RegisterStatementClasses();
        // Totals of the 2011 forms: assets 1600 and liabilities 1700.
        Line(0, 1600)->LoadFlags(e1996, QStringLiteral("CA"));
        for (int e = e1996; e < e2011; ++e)
            Line(0, 1600)->XSetName(e, QString());
        AddLine({0, 1300, u"Капитал", "E", 1300});
        AddLine({0, 1500, u"Краткосрочные обязательства", "E", 1500});
        AddLine({0, 1700, u"БАЛАНС (пассив)", "CP", 1700, e2011});
        Formula(0, 1700, 0, 1, u"0_1300 0_1500");
        AddLine({0, 3000, u"БАЛАНС (актив)", "CA", 300, e1996, e2007});
        AddLine({0, 7000, u"БАЛАНС (пассив)", "CP", 700, e1996, e2007});
        Formula(0, 3000, 0, 0, u"0_1100", e1996);
        Formula(0, 7000, 0, 1, u"0_1300 0_1500", e1996);
        AddLine({0, 2390, u"Дебиторская задолженность", "E", 2390});
        AddLine({0, 2391, u"в том числе покупатели", "E", 2391});
        Formula(0, 2390, 1, 1, u"0_2391");
        for (qint16 ident : {1220, 1900, 2110, 2130, 2140, 2150, 2160, 2170, 2180, 2300, 2400, 2900, 3100, 3200,
                             4400, 4500, 4600, 4650, 4700, 4750, 4800, 4900, 5900, 6200, 6300, 6500, 6600, 6700,
                             6900})
            AddLine({0, ident, u"Строка", "E", ident});
        // The long-term receivables (1230.1) and their «из нее» buyers.
        AddLine({0, 2310, u"из нее покупатели и заказчики", "En", 0, e2011});
        Line(0, 2300)->XSetCode(e2011, 12301);
        Formula(0, 2300, 1, 1, u"0_2310", e2011);
        AddLine({1, 100, u"Выручка", "E", 10});
        AddLine({1, 200, u"Себестоимость", "E", 20});
        AddLine({1, 290, u"Валовая прибыль", "E", 29});
        Formula(1, 290, 1, 2, u"1_100 1_200");
        AddLine({1, 1400, u"Прибыль до налогообложения", "E", 140});
        for (qint16 ident : {900, 1000, 1200, 1300, 1600, 1700, 1900})
            AddLine({1, ident, u"Статья", "E", ident / 10});
        AddLine({2, 8000, u"Амортизация", "E", 8000});
        AddLine({2, 8010, u"Справочно", "E", 8010});
        AddLine({4, 9480, u"Чистая прибыль (э)", "E", 9480});
        AddLine({4, 9650, u"Просроченная дебиторская задолженность", "E", 9650});
        AddLine({4, 9680, u"Доходы будущих периодов (помощь)", "E", 9680});
        AddLine({0, 6400, u"Доходы будущих периодов", "E", 6400});
        AddLine({5, 100, u"Количество акций", "E", 100});
        MonoLine(6, 1000, u"Доходы", "C");
        MonoLine(6, 1100, u"Доходы от реализации", "E");
        MonoLine(6, 1200, u"Прочие доходы", "Ep");
        MonoLine(6, 2000, u"Расходы", "C");
        MonoLine(6, 2010, u"Материальные расходы", "E");
        MonoLine(6, 2020, u"Прочие расходы", "Ep");
        MonoFormula(6, 1000, u"6_1100 6_1200");
        MonoFormula(6, 2000, u"6_2010 6_2020");
        MonoLine(7, 2400, u"Запасы", "E");
        MonoLine(7, 2440, u"в том числе товары", "E");
        MonoLine(7, 6200, u"Кредиты", "E");
        MonoLine(7, 6280, u"в том числе краткосрочные", "E");
    }

    TFinGlobalInMonoItem *MonoLine(qint16 Group, qint16 Ident, const char16_t *Name, const char *Flags)
    {
        auto *line = new TFinGlobalInMonoItem(Catalogue);
        line->SetGroupNo(Group);
        line->SetIdentNo(Ident);
        line->XSetName(QString::fromUtf16(Name));
        line->LoadFlags(QString::fromLatin1(Flags));
        line->XSetLevel(1);
        return line;
    }
    // A sum (formula 1) of the arguments, from the first edition on.
    void MonoFormula(qint16 Group, qint16 Ident, const char16_t *Args)
    {
        auto *line = dynamic_cast<TFinGlobalInMonoItem *>(Catalogue->FindItemWord(Group, Ident));
        line->SetFormula(Edition(e1996), 0, QString::fromUtf16(Args), 1, QString(), QString());
    }
};

struct InputVariantRecipe {
    bool IsFact = true;
    TTimeType TimeType = ttYEAR;
    // The date of period 1; period 0 lies one period before it.
    TDateTime From = EncodeDate(2014, 1, 1);
    TDateTime To = EncodeDate(2016, 1, 1);
    TProjectType ProjectType = ptFact;
    TCalcType Kind = etPRODUCTION;
    QStringList Families = {QStringLiteral("TFinBalanceInputFamily")};
    bool Evaluated = true;
    // Not 0: a union variant.
    quint16 UnionStatus = 0;
    // Opened for reading only.
    bool ReadOnly = false;
};

// A variant under the world's manager with the named families, linked and
// evaluated the way opening a variant does it.
class InputVariant
{
public:
    InputVariant(StatementWorld &World, const InputVariantRecipe &Recipe = {}) : Project(new TProject(World.Manager.get()))
    {
        TProjectCreateStruct record = MakeCreateRecord(
            {.IsFact = Recipe.IsFact, .Kind = Recipe.Kind, .TimeType = Recipe.TimeType, .From = Recipe.From, .To = Recipe.To,
             .VarNum = 14});
        record.PrjProjectType = Recipe.ProjectType;
        record.PrjUnionStatus = Recipe.UnionStatus;
        record.PrjReadOnly = BoolToWordBool(Recipe.ReadOnly);
        Project->CreateParam(&record);
        Project->Init(nullptr);
        for (const QString &name : Recipe.Families)
            Project->CreateNewKvorObject(name);
        Project->SortFamilies();
        Project->ParseFamilies();
        if (Recipe.Evaluated) {
            Project->SetInUse(true);
            Project->EvaluateAll();
            Project->SetInUse(false);
            Evaluate();
        }
        Project->SetDirty(false);
    }
    ~InputVariant() { delete Project; }
    InputVariant(const InputVariant &) = delete;
    InputVariant &operator=(const InputVariant &) = delete;

    // Every family over every period, as a recalculation of the variant does it.
    void Evaluate() { Project->RecalcProject(-1, 0, Project->GetRange()); }
    TFinLocalInpItem *Line(qint16 Family, qint16 Group, qint16 Ident) const
    {
        return dynamic_cast<TFinLocalInpItem *>(Project->SearchObject(Family, Group, Ident));
    }
    // Stores a value in thousands (the variant's display scale) and marks the line.
    void Set(qint16 Family, qint16 Group, qint16 Ident, int Period, int Column, double Thousands)
    {
        TFinLocalInpItem *line = Line(Family, Group, Ident);
        line->SetFinData(Period, Column, Currency::FromDouble(Thousands * 1000));
        line->SetModify();
    }
    TFamily *Family(qint16 Number) const { return Project->GetFamilies(Number); }
    template <class T>
    T *FamilyAs(qint16 Number) const
    {
        return dynamic_cast<T *>(Family(Number));
    }

    TProject *Project;
};

// One entry of a family's error or warning list.
struct Problem {
    int Code;
    int Period;
    int Ident;
    QString Text;
};

inline std::vector<Problem> Problems(const TErrorList *List)
{
    std::vector<Problem> result;
    if (List)
        for (int k = 0; k < List->Count(); ++k)
            result.push_back({List->GetErrorCode(k), List->GetDateIndices(k), List->GetIdentNos(k), List->GetStrings(k)});
    return result;
}

inline std::vector<Problem> WithCode(const TErrorList *List, int Code)
{
    std::vector<Problem> result;
    for (const Problem &p : Problems(List))
        if (p.Code == Code)
            result.push_back(p);
    return result;
}

// Hides the period comparisons of the problems view for one test.
class HiddenPeriodChecks
{
public:
    explicit HiddenPeriodChecks(quint8 Bits) : m_saved(ProblemsHiddenPeriodChecks) { ProblemsHiddenPeriodChecks = Bits; }
    ~HiddenPeriodChecks() { ProblemsHiddenPeriodChecks = m_saved; }

private:
    quint8 m_saved;
};
