/*
 * Makes cash-flow test data in memory, by the same steps for each test. FlowWorld comes first: it
 * registers the classes and fills the list with data rows and then with the lines of both layouts.
 * A FlowVariant creates a project under that manager, so its FlowWorld must outlive it; Open then
 * parses and evaluates, in the constructor or later when a test reads a stream first. Amounts live
 * in data rows, reached through Row, while Line reaches the lines that show them. The last two
 * functions cut a variant down and write it out as a fuzzer seed.
 */
#pragma once
// A small global line list of the cash-flow statement built in code, and
// variants whose cash-flow family is made from it.
//
//   FlowWorld world;
//   FlowVariant v(world, {.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
//   v.Row(1000)->SetOneValue(2, 0, Money(5));
//
// Both layouts hang under their root line (group, 0): the opening balance
// 100, the net flow 4200 (a total of the activity nets 20, 30 and 40, each
// the inflows less the outflows of its activity), the closing balance 4300
// and the exchange-rate effect 4400.
// Layout 16 (2000 form): inflows 1200 (200, 700, 950, 1000, 3700), outflows
// 1400 (1500, 1550, 1730, 1750); 2700 (2300, 2400), 3300 (2800, 2900, 2950,
// 3000); 4600 (4000), 4800 (3100, 3200); the section headers 3400 and 4100.
// Layout 35 (2011 form): inflows 1200 (code 4110, a sub-subtotal) with 200
// (4111), 700 (4112, deleted), 1000 (4114), 1100 (deleted), 3700 (deleted,
// invisible); outflows 1400 (4120) with 1500, 4500; 2700, 3300 (3500, 3550);
// 4600 (4050), 4800.

#include "common/ScriptedMessageService.h"
#include "core/ErrorLists.h"
#include "reported/FactFlowFamilies.h"
#include "reported/ReportedClasses.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"
#include "statements/StatementClasses.h"
#include "core/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

inline Currency Money(double Value) { return Currency::FromDouble(Value); }

// One line of the list as FlowWorld takes it. Parent is an ident within the same Group; a Parent
// of 0 makes FlowWorld write parent group 0 as well.
struct FlowTemplate {
    const char *Class;
    qint16 Group;
    qint16 Ident;
    qint16 Parent;
    const char16_t *Name;
    qint32 Code = 0;
    TEcoFlags Flags = {};
};

// Every data row the test list holds: the lines' and those the oldest files fill.
inline const std::vector<qint16> &FlowRowIdents()
{
    // The table is built on the first call and then shared by reference. A row serves the lines
    // with its ident in both layouts, so 200 stands here once for 16:200 and 35:200. A line ident
    // added to FlowTemplates needs an entry here too; those without one, 0, 3400 and 4100, have
    // efNODATA.
    static const std::vector<qint16> idents = [] {
        std::vector<qint16> v = {20,   30,   40,   100,  200,  300,  500,  700,  950,  1000, 1050, 1051, 1052, 1053,
                                 1100, 1200, 1400, 1500, 1550, 1600, 1710, 1711, 1712, 1713, 1720, 1730, 1731, 1732,
                                 1733, 1740, 1750, 1751, 1752, 1753, 1800, 1801, 1802, 1803, 1850, 1851, 1852, 1853,
                                 1900, 2100, 2300, 2400, 2700, 2800, 2900, 2950, 3000, 3100, 3200, 3300, 3500, 3550,
                                 3600, 3601, 3602, 3603, 3610, 3700, 3701, 3702, 3703, 3800, 3900, 3901, 3902, 3903,
                                 3910, 4000, 4050, 4200, 4300, 4400, 4500, 4600, 4800};
        return v;
    }();
    return idents;
}

inline std::vector<FlowTemplate> FlowTemplates()
{
    const TEcoFlags none;
    const TEcoFlags neg{efNEGATIVE};
    const TEcoFlags header{efNODATA, efNODELETE};
    const TEcoFlags sub{efSUBTOTAL, efNODELETE};
    const TEcoFlags subNeg{efSUBTOTAL, efNODELETE, efNEGATIVE};
    const TEcoFlags keep{efNODELETE};
    const TEcoFlags keepNeg{efNODELETE, efNEGATIVE};
    std::vector<FlowTemplate> t;
    // These eight lines have the same idents and parents in both layouts and differ only in their
    // codes, as with the closing balance: 450 in layout 16 and 4500 in layout 35.
    for (qint16 g : {qint16(16), qint16(35)}) {
        const bool y2011 = g == 35;
        t.push_back({"TInpFactFlowItem", g, 0, 0, u"Отчет о движении денежных средств", 0, header});
        t.push_back({"TBegFactFlowItem", g, 100, 0, u"Остаток денежных средств на начало периода", y2011 ? 4450 : 10, keep});
        t.push_back({"TInpFactFlowItem", g, 4200, 0, u"Чистое изменение денежных средств", y2011 ? 4400 : 440,
                     TEcoFlags{efTOTAL, efNODELETE}});
        t.push_back({"TInpFactFlowItem", g, 20, 4200, u"Сальдо по текущей деятельности", y2011 ? 4100 : 200, sub});
        t.push_back({"TInpFactFlowItem", g, 30, 4200, u"Сальдо по инвестиционной деятельности", y2011 ? 4200 : 340, sub});
        t.push_back({"TInpFactFlowItem", g, 40, 4200, u"Сальдо по финансовой деятельности", y2011 ? 4300 : 430, sub});
        t.push_back({"TSumFactFlowItem", g, 4300, 0, u"Остаток денежных средств на конец периода", y2011 ? 4500 : 450, keep});
        t.push_back({"TInpFactFlowItem", g, 4400, 0, u"Влияние изменений курса", y2011 ? 4490 : 460, keep});
    }
    // Position in this table decides a line's order, so the headers 3400 and 4100 stand in front
    // of the lines of their sections. The nets 30 and 40 of those sections are among the shared
    // lines above.
    const std::vector<FlowTemplate> lines2000 = {
        {"TInpFactFlowItem", 16, 1200, 20, u"Поступления", 0, sub},
        {"TInpFactFlowItem", 16, 200, 1200, u"Средства, полученные от покупателей", 20, keep},
        {"TInpFactFlowItem", 16, 700, 1200, u"Авансы полученные", 30, keep},
        {"TInpFactFlowItem", 16, 950, 1200, u"Возвраты", 40, none},
        {"TInpFactFlowItem", 16, 1000, 1200, u"Прочие поступления", 50, keep},
        {"TInpFactFlowItem", 16, 3700, 1200, u"Целевое финансирование", 60, none},
        {"TInpFactFlowItem", 16, 1400, 20, u"Платежи", 120, subNeg},
        {"TInpFactFlowItem", 16, 1500, 1400, u"Поставщикам", 150, keepNeg},
        {"TInpFactFlowItem", 16, 1550, 1400, u"Подотчетные суммы", 155, neg},
        {"TInpFactFlowItem", 16, 1730, 1400, u"Налог на прибыль", 173, neg},
        {"TInpFactFlowItem", 16, 1750, 1400, u"Прочие налоги", 175, neg},
        {"TInpFactFlowItem", 16, 3400, 0, u"Движение денежных средств по инвестиционной деятельности", 0, header},
        {"TInpFactFlowItem", 16, 2700, 30, u"Поступления", 0, sub},
        {"TInpFactFlowItem", 16, 2300, 2700, u"Выручка от продажи основных средств", 210, none},
        {"TInpFactFlowItem", 16, 2400, 2700, u"Выручка от продажи ценных бумаг", 220, none},
        {"TInpFactFlowItem", 16, 3300, 30, u"Платежи", 0, subNeg},
        {"TInpFactFlowItem", 16, 2800, 3300, u"Приобретение дочерних организаций", 280, neg},
        {"TInpFactFlowItem", 16, 2900, 3300, u"Приобретение основных средств", 290, neg},
        {"TInpFactFlowItem", 16, 2950, 3300, u"Приобретение нематериальных активов", 295, neg},
        {"TInpFactFlowItem", 16, 3000, 3300, u"Приобретение ценных бумаг", 300, neg},
        {"TInpFactFlowItem", 16, 4100, 0, u"Движение денежных средств по финансовой деятельности", 0, header},
        {"TInpFactFlowItem", 16, 4600, 40, u"Поступления", 0, sub},
        {"TInpFactFlowItem", 16, 4000, 4600, u"Поступления от займов", 360, none},
        {"TInpFactFlowItem", 16, 4800, 40, u"Платежи", 0, subNeg},
        {"TInpFactFlowItem", 16, 3100, 4800, u"Погашение займов", 400, neg},
        {"TInpFactFlowItem", 16, 3200, 4800, u"Погашение аренды", 410, neg},
    };
    const TEcoFlags subsub{efSUBSUBTOTAL, efNODELETE};
    const TEcoFlags subsubNeg{efSUBSUBTOTAL, efNODELETE, efNEGATIVE};
    const std::vector<FlowTemplate> lines2011 = {
        {"TInpFactFlowItem", 35, 1200, 20, u"Поступления - всего", 4110, subsub},
        {"TInpFactFlowItem", 35, 200, 1200, u"от продажи продукции", 4111, keep},
        {"TInpFactFlowItem", 35, 700, 1200, u"арендных платежей", 4112, TEcoFlags{efNODELETE, efDELETED}},
        {"TInpFactFlowItem", 35, 1000, 1200, u"прочие поступления", 4114, keep},
        {"TInpFactFlowItem", 35, 1100, 1200, u"от перепродажи финансовых вложений", 4115, TEcoFlags{efDELETED}},
        {"TInpFactFlowItem", 35, 3700, 1200, u"целевое финансирование", 4118,
         TEcoFlags{efNODELETE, efDELETED, efINVISIBLE}},
        {"TInpFactFlowItem", 35, 1400, 20, u"Платежи - всего", 4120, subsubNeg},
        {"TInpFactFlowItem", 35, 1500, 1400, u"поставщикам", 4121, keepNeg},
        {"TInpFactFlowItem", 35, 4500, 1400, u"налога на прибыль", 4124, neg},
        {"TInpFactFlowItem", 35, 2700, 30, u"Поступления - всего", 4210, subsub},
        {"TInpFactFlowItem", 35, 3300, 30, u"Платежи - всего", 4220, subsubNeg},
        {"TInpFactFlowItem", 35, 3500, 3300, u"займы предоставленные", 4223, neg},
        {"TInpFactFlowItem", 35, 3550, 3300, u"прочие платежи", 4229, neg},
        {"TInpFactFlowItem", 35, 4600, 40, u"Поступления - всего", 4310, subsub},
        {"TInpFactFlowItem", 35, 4050, 4600, u"получение кредитов и займов", 4311, keep},
        {"TInpFactFlowItem", 35, 4800, 40, u"Платежи - всего", 4320, subsubNeg},
    };
    // FlowWorld numbers the lines by position in steps of 10. The 16 shared lines take 10 to 160,
    // so the first line of the 2000 form, 16:1200, gets 170; inserting a line shifts the order of
    // all that follow.
    t.insert(t.end(), lines2000.begin(), lines2000.end());
    t.insert(t.end(), lines2011.begin(), lines2011.end());
    return t;
}

// A project manager whose global families hold the test line list (family
// 10008) with the default calendar.
class FlowWorld
{
public:
    explicit FlowWorld(bool WithList = true) : Manager(std::make_unique<TProjectManager>())
    {
        // Classes are registered before anything else, because the lines below are created by
        // class name.
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterShellClasses();
        if (!WithList)
            return;
        List = new TGlbFactInpFlowFamily(Manager->GetFamilyManager());
        List->AddDateToCalendar(kFlowLayout2000, EncodeDate(2000, 4, 1));
        // Periods are dated by the day after they end. The last quarter of 2010, dated 1 January
        // 2011, thus falls before this date and keeps layout 16, while the first of 2011, dated 1
        // April, gets layout 35.
        List->AddDateToCalendar(kFlowLayout2011, EncodeDate(2011, 2, 1));
        // Data rows go in before the lines. Their group is left at the record's default, and Row
        // later finds them under group 0.
        for (qint16 ident : FlowRowIdents()) {
            auto *row = new TDataFactFlowItem(List);
            TFlowItemCreateStruct r;
            r.ItemIdentNo = ident;
            r.ItemName = u"Строка %1"_s.arg(ident);
            row->CreateParam(&r);
        }
        qint32 order = 0;
        for (const FlowTemplate &t : FlowTemplates()) {
            auto *line = dynamic_cast<TCustomFactFlowItem *>(List->CreateNewKvorObject(QString::fromLatin1(t.Class)));
            TFlowItemCreateStruct r;
            r.ItemGroupNo = t.Group;
            r.ItemIdentNo = t.Ident;
            r.ItemName = QString::fromUtf16(t.Name);
            r.ItemCode = t.Code;
            r.ItemFlags = t.Flags;
            r.ItemParentGroupNo = t.Parent ? t.Group : 0;
            r.ItemParentIdentNo = t.Parent;
            r.ItemOrder = order += 10;
            line->CreateParam(&r);
        }
    }

    std::unique_ptr<TProjectManager> Manager;
    TGlbFactInpFlowFamily *List = nullptr;
};

struct FlowVariantRecipe {
    TTimeType TimeType = ttQUARTER;
    // The date of the first period (the day after it ends): the quarters of 2012.
    TDateTime From = EncodeDate(2012, 4, 1);
    // This too is the date of a period, the last one: 1 April 2012 to 1 January 2013 gives four
    // quarters, periods 1 to 4.
    TDateTime To = EncodeDate(2013, 1, 1);
    int CurrencyCode = 643;
    // Stop before the family is parsed (tests that read a stream into it first).
    bool Parse = true;
};

// A fact variant with the cash-flow family; linked and evaluated as opening a
// variant does it.
class FlowVariant
{
public:
    explicit FlowVariant(FlowWorld &World, const FlowVariantRecipe &Recipe = {})
        : Project(new TProject(World.Manager.get()))
    {
        TProjectCreateStruct record;
        // The defaults go in first; called later, this would overwrite the fields set below.
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = CalcTypeToActivityCode(etPRODUCTION);
        record.PrjEntNum = 3;
        record.PrjVarNum = 12;
        record.PrjIsFact = BoolToWordBool(true);
        record.PrjTimeType = Recipe.TimeType;
        record.PrjFromTime = Recipe.From;
        record.PrjToTime = Recipe.To;
        record.PrjActivityType = CalcTypeToActivityCode(etPRODUCTION);
        record.PrjProjectType = ptFact;
        // Old files with the exchange-rate effect in thousands depend on this scale: a stored 6 is
        // read as 6 * 1000 = 6000.
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = Recipe.CurrencyCode;
        Project->CreateParam(&record);
        Project->Init(nullptr);
        // The family is made after CreateParam and Init, from a project that already has its
        // periods. It is not parsed yet, which lets a test load a stream into it before Open.
        Family = dynamic_cast<TFactInputFlowFamily *>(Project->CreateNewKvorObject(u"TFactInputFlowFamily"_s));
        if (Recipe.Parse)
            Open();
    }
    ~FlowVariant() { delete Project; }
    // Two copies would both delete the same project.
    FlowVariant(const FlowVariant &) = delete;
    FlowVariant &operator=(const FlowVariant &) = delete;

    void Open()
    {
        Project->SetInUse(true);
        // Parsing comes first, since evaluation works on linked rows, and both run while the
        // project is marked in use. The dirty mark is cleared last, so a variant just opened
        // doesn't count as changed.
        Project->ParseFamilies();
        Project->EvaluateAll();
        Project->SetInUse(false);
        Project->SetDirty(false);
    }
    // Evaluates the whole variant as after an entry.
    void Evaluate()
    {
        Project->SetInUse(true);
        // Marking the family modified stands in for a user's entry; the evaluation then covers all
        // periods from 0 to the last, inclusive. Unlike Open, this neither parses again nor clears
        // the dirty mark.
        Family->SetModified(true);
        Family->Evaluate(0, Family->GetRange());
        Project->SetInUse(false);
    }

    TDataFactFlowItem *Row(qint16 Ident) const
    {
        // Data rows have group 0. The qualified call asks the base class and skips any lookup
        // rules of the family itself; the result is null when the row is missing or of another
        // class.
        return dynamic_cast<TDataFactFlowItem *>(Family->TFamily::FindItemWord(0, Ident));
    }
    TCustomFactFlowItem *Line(qint16 Group, qint16 Ident) const
    {
        // Group picks the layout, so Line(16, 200) and Line(35, 200) are two lines over one data
        // row, Row(200).
        return dynamic_cast<TCustomFactFlowItem *>(Family->TFamily::FindItemWord(Group, Ident));
    }
    // The family's errors or warnings with a code: period, ident of the line, text.
    struct Problem {
        int Period;
        int Ident;
        QString Text;
    };
    static std::vector<Problem> Problems(const TErrorList *List, int Code)
    {
        std::vector<Problem> found;
        // A null list gives an empty result, so callers needn't check for one; the order of the
        // list is kept.
        for (int k = 0; List && k < List->Count(); ++k)
            if (List->GetErrorCode(k) == Code)
                found.push_back({List->GetDateIndices(k), List->GetIdentNos(k), List->GetStrings(k)});
        return found;
    }
    std::vector<Problem> Errors(int Code) const { return Problems(Family->ErrorList(), Code); }
    std::vector<Problem> Warnings(int Code) const { return Problems(Family->WarningList(), Code); }

    TProject *Project;
    TFactInputFlowFamily *Family = nullptr;
};

// Seeds of the variant reader's fuzzer (written by the disabled
// WriteFuzzSeeds tests with DRAVENT_SEED_DIR set): the cash-flow family cut
// down to the items the fuzzer's small line list knows, plus Extra.
inline void KeepFuzzerFlowItems(FlowVariant &V, const std::set<std::pair<int, int>> &Extra = {})
{
    // The pairs are group and ident. No line of layout 16 is among them, so one that is needed has
    // to come in through Extra.
    static const std::set<std::pair<int, int>> kept = {{0, 100},   {0, 200},  {0, 1200},  {0, 4200},
                                                       {0, 4300},  {35, 0},   {35, 100},  {35, 4200},
                                                       {35, 1200}, {35, 200}, {35, 4300}};
    // The loop runs from the end because a deleted item leaves the family and the later ones move
    // up; going forward would skip items.
    for (int k = V.Family->GetCount() - 1; k >= 0; --k)
        if (auto *item = dynamic_cast<TKvorItem *>(V.Family->GetItems(k));
            item && !kept.count({item->GetGroupNo(), item->GetIdentNo()})
            && !Extra.count({item->GetGroupNo(), item->GetIdentNo()}))
            delete item;
}

// Writes the variant as seed Name; the first byte of a seed picks the reader.
inline void WriteVariantSeed(FlowVariant &V, const QString &Name)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    TMemoryStream stream;
    V.Project->SaveToStream(stream);
    QFile file(dir + u'/' + Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte 0 goes in front of the saved project, so whatever reads the seed back must take it
    // off first.
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

