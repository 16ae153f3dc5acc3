/*
 * Turns literal row tables into family items for tests. FillTestGlobalProfitLists creates two
 * families under the host it is given and passes each with its rows to FillTestGlobalList, which
 * builds one TGlobalItem per row through a creation record.
 */
#pragma once
// The global lists of the profit (10024) and of the use of profit (10034) of
// the test variants' manager. The shipped lists are generated from
// data/sources/profit.tsv and useprofit.tsv; these hold the keys the sections
// and their windows rely on.

#include "assets/PlanUseProfitFamily.h"
#include "assets/ProfitFamily.h"
#include "core/DescItems.h"
#include "core/KvorTypes.h"

#include <initializer_list>

struct GlobalListRow {
    // A negative Parent marks a row without a parent; otherwise it is the Ident of a row in the
    // same Group.
    qint16 Group, Ident, Parent;
    const char16_t *Name;
    TEcoFlags Flags;
};

inline void FillTestGlobalList(TFamily *List, std::initializer_list<GlobalListRow> Rows)
{
    // Numbering restarts with each call and, being raised before use, begins at 1.
    int order = 0;
    for (const GlobalListRow &r : Rows) {
        auto *item = new TGlobalItem(List);
        TEcoItemCreateStruct record;
        // Each row starts from a freshly initialised record, so nothing carries over from the row
        // before.
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = r.Group;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QString::fromUtf16(r.Name);
        record.ItemEcoFlags = r.Flags;
        // Row {96, 21, 20} gets parent 96/20, while {96, 20, -1} gets 0/0.
        record.ItemParentGroupNo = r.Parent >= 0 ? r.Group : qint16(0);
        record.ItemParentIdentNo = r.Parent >= 0 ? r.Parent : qint16(0);
        record.ItemOrder = ++order;
        item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

inline void FillTestGlobalProfitLists(TKvorHostObject *Globals)
{
    FillTestGlobalList(new TGlbProfitFamily(Globals),
                       {{128, 3, -1, u"Налоговая база по расчету", TEcoFlags{efNOEDIT}},
                        {128, 5, -1, u"Налоговая база с начала года", TEcoFlags{efNOEDIT}},
                        {128, 6, -1, u"Налог с начала года", TEcoFlags{efNOEDIT}},
                        {128, 9, -1, u"Расходы на приобретение ОС", TEcoFlags{efONLYAGROECXN, efNOEDIT}},
                        {128, 10, -1, u"Убыток прошлых лет", TEcoFlags{efONLYAGROECXN}},
                        {128, 20, -1, u"Расходы из прибыли", TEcoFlags{efSUBTOTAL}}});
    // Order numbers follow the table: 20 gets 2 and its children 21 and 22 get 3 and 4, so moving
    // a row renumbers those after it.
    FillTestGlobalList(new TGlbUseProfitFamily(Globals),
                       {{96, 1, -1, u"Чистая прибыль к использованию", TEcoFlags{}},
                        {96, 20, -1, u"Распределение чистой прибыли", TEcoFlags{efSUBTOTAL}},
                        {96, 21, 20, u"Выплата дивидендов", TEcoFlags{}},
                        {96, 22, 20, u"Отчисления в резервный капитал", TEcoFlags{}},
                        {96, 30, -1, u"Использование прибыли на финансирование", TEcoFlags{efSUBTOTAL}},
                        {96, 31, 30, u"Капитальные вложения", TEcoFlags{}}});
}
