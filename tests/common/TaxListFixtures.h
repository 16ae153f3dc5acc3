/*
 * Keeps the rows as a constant table and turns them into family items on request. GlobalTaxRows
 * builds the table once; FillTestGlobalTaxList creates a new family under the given globals object
 * and, for each row, an item that it sets up through a creation record. The table's order becomes
 * the items' order numbers, so moving or inserting a row renumbers those after it.
 */
#pragma once
// The global tax list of the test variants' manager: the rows a plan's taxes
// section takes from it, in list order. The shipped list is generated from
// data/sources/taxes.tsv; this one holds the keys the sections rely on.

#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"
#include "core/Families.h"
#include "core/KvorTypes.h"

#include <vector>

struct GlobalTaxRow {
    qint16 Group, Ident;
    const char16_t *Name;
    TEcoFlags Flags;
    // The row whose figures the tax reads, as the shipped list names it.
    qint16 ImportFamily = 0, ImportGroup = 0, ImportIdent = 0;
};

// Built on the first call and shared for the rest of the run, so callers get a reference that
// stays valid. Rows that stop after the flags leave the three import numbers at 0.
inline const std::vector<GlobalTaxRow> &GlobalTaxRows()
{
    static const std::vector<GlobalTaxRow> rows = {
        {0, 1, u"Налог на добавленную стоимость", TEcoFlags{efTAX, efNDS}},
        {0, 15, u"Налог на доходы физических лиц", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 22, u"Налог с отсрочкой уплаты", TEcoFlags{efTAX}},
        {0, 23, u"НДС по приобретенным ценностям", TEcoFlags{efTAX, efNDS}},
        {0, 24, u"НДС, начисленный по реализации", TEcoFlags{efTAX, efNDS}},
        {0, 200, u"База для начисления страховых взносов", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 201, u"База ПФР", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 202, u"База ФСС", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 203, u"База ФОМС", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 240, u"База свыше предельной величины", TEcoFlags{efTAX}, 21, 6, 2},
        {0, 250, u"База дополнительных взносов", TEcoFlags{efTAX}, 21, 6, 2},
        {6, 9, u"Единый социальный налог", TEcoFlags{efTAX}, 23, 0, 200},
        {6, 101, u"Пенсионный фонд", TEcoFlags{efTAX}, 23, 0, 201},
        {6, 102, u"Фонд социального страхования", TEcoFlags{efTAX}, 23, 0, 202},
        {6, 103, u"Фонд обязательного медицинского страхования", TEcoFlags{efTAX}, 23, 0, 203},
        {6, 104, u"Страхование от несчастных случаев", TEcoFlags{efTAX}, 23, 0, 200},
        {6, 105, u"Пенсионный фонд в пределах базы", TEcoFlags{efTAX}, 23, 0, 201},
        {6, 106, u"Пенсионный фонд сверх базы", TEcoFlags{efTAX}, 21, 6, 2},
        {6, 107, u"Дополнительные взносы", TEcoFlags{efTAX}, 21, 6, 2},
        {48, 9, u"Налог на имущество организаций", TEcoFlags{efTAX, efNOECXN}, 23, 0, 9},
        {48, 12, u"Земельный налог", TEcoFlags{efTAX}},
        {64, 1, u"Налог на прибыль", TEcoFlags{efTAX, efNOECXN}},
        {6, 1, u"Единый сельскохозяйственный налог", TEcoFlags{efTAX, efONLYAGROECXN}},
    };
    return rows;
}

inline void FillTestGlobalTaxList(TKvorHostObject *Globals)
{
    auto *list = new TGlbTaxesFamily(Globals);
    int order = 0;
    for (const GlobalTaxRow &r : GlobalTaxRows()) {
        auto *row = new TTaxesItem(list);
        TEcoItemCreateStruct record;
        // A fresh record for each row, initialized before the fields are set, so that nothing
        // carries over from the row before.
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = r.Group;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QString::fromUtf16(r.Name);
        record.ItemEcoFlags = r.Flags;
        // Numbers start at 1 and follow position, not group or ident: group 6, ident 1 comes last
        // in the table and gets 23.
        record.ItemOrder = ++order;
        record.ItemImportFamily = r.ImportFamily;
        record.ItemImportGroupNo = r.ImportGroup;
        record.ItemImportIdentNo = r.ImportIdent;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}
