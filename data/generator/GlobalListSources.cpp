/*
 * Turns rows of a list source into global items. ListRowRecord checks the shared leading columns
 * and fills a creation record, and the list builder adds its own columns before creating the item
 * from it. The key set passed from row to row catches duplicates and proves that a parent came
 * earlier, so rows must be read in source order.
 */
#include "GlobalListSources.h"

#include "assets/PlanUseProfitFamily.h"
#include "assets/ProfitFamily.h"
#include "core/DescItems.h"
#include "core/FlagLetters.h"
#include "core/KvorTypes.h"
#include "shell/ProjectManagers.h"

#include <QFileInfo>

#include <set>

using namespace Qt::StringLiterals;

TEcoItemCreateStruct ListRowRecord(const TsvSource &Src, std::size_t Row, std::set<std::pair<qint16, qint16>> &Keys)
{
    const QStringList &r = Src.Rows[Row];
    const qint16 group = qint16(Src.Integer(Row, 0, 0, 32767));
    // Zero is a valid ident here, so an empty cell has to be refused separately.
    if (r[1].isEmpty())
        Src.Fail(Row, u"ident is empty"_s);
    const qint16 ident = qint16(Src.Integer(Row, 1, 0, 32767));
    if (r[3].trimmed().isEmpty())
        Src.Fail(Row, u"name is empty"_s);
    if (!Keys.insert({group, ident}).second)
        Src.Fail(Row, u"duplicate key: row %1_%2 is given twice"_s.arg(group).arg(ident));
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = group;
    record.ItemIdentNo = ident;
    record.ItemName = r[3];
    // Letters are converted one by one, so an unknown one is noticed by its empty result.
    for (const QChar letter : r[4]) {
        TEcoFlags one;
        StrToFinFlags(QString(letter), one);
        if (one.IsEmpty())
            Src.Fail(Row, u"unknown flag letter '%1'"_s.arg(letter));
        record.ItemEcoFlags = record.ItemEcoFlags + one;
    }
    if (!r[2].isEmpty()) {
        const qint16 parent = qint16(Src.Integer(Row, 2, 0, 32767));
        // The row's own key is already in the set, so a row naming itself as parent needs its own
        // test.
        if (parent == ident || !Keys.count({group, parent}))
            Src.Fail(Row, u"parent %1 is no earlier row of group %2"_s.arg(parent).arg(group));
        record.ItemParentGroupNo = group;
        record.ItemParentIdentNo = parent;
    }
    // Counts from 1: the first row gets order 1.
    record.ItemOrder = qint32(Row + 1);
    return record;
}

void BuildGlobalList(const QString &SourceFile, TFamily *List)
{
    const TsvSource src =
        ReadTsv(SourceFile, {u"group"_s, u"ident"_s, u"parent"_s, u"name"_s, u"flags"_s, u"help"_s});
    std::set<std::pair<qint16, qint16>> keys;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        TEcoItemCreateStruct record = ListRowRecord(src, i, keys);
        record.ItemHelpContext = qint32(src.Integer(i, 5, 0, 0x7fffffff));
        auto *item = new TGlobalItem(List);
        item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

void BuildMirroredLists(const QString &SourcesFolder, TProjectManager &Manager)
{
    const auto build = [&](const QString &File, TFamily *List) {
        const QString path = SourcesFolder + u'/' + File;
        if (QFileInfo::exists(path))
            BuildGlobalList(path, List);
    };
    // The family is made even when its source is absent, and then stays empty.
    build(u"profit.tsv"_s, new TGlbProfitFamily(Manager.GetFamilyManager()));
    build(u"useprofit.tsv"_s, new TGlbUseProfitFamily(Manager.GetFamilyManager()));
}
