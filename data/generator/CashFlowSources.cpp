/*
 * Turns the cash-flow table into a global family in two stages. The first pass checks each source
 * row and collects the line records, their class names and one data row per distinct ident.
 * Objects are created after the whole table has passed, data rows first and then the lines in
 * source order. A faulty row therefore stops the build before any item is made.
 */
#include "CashFlowSources.h"

#include "core/FlagLetters.h"
#include "reported/FactFlowFamilies.h"
#include "shell/ProjectManagers.h"

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The order fixes the indexes used below, from r[0] for the group to r[6] for the flags.
const QStringList kColumns = {u"group"_s, u"ident"_s, u"parent"_s, u"class"_s,
                              u"name"_s,  u"code"_s,  u"flags"_s};
const QStringList kClasses = {u"TInpFactFlowItem"_s, u"TSumFactFlowItem"_s, u"TBegFactFlowItem"_s,
                              u"TAddFactFlowItem"_s};

// Tries each letter alone first, so that a fault can name the letter that yields no flag; the full
// string is converted afterwards.
TEcoFlags Letters(const TsvSource &Src, std::size_t Row)
{
    const QString &letters = Src.Rows[Row][6];
    for (QChar letter : letters) {
        TEcoFlags one;
        StrToBaseFinFlags(QString(letter), one);
        if (one.IsEmpty())
            Src.Fail(Row, u"unknown flag letter '%1'"_s.arg(letter));
    }
    TEcoFlags flags;
    StrToBaseFinFlags(letters, flags);
    return flags;
}

} // namespace

void BuildCashFlowLines(const QString &SourcesFolder, TProjectManager &Manager)
{
    const TsvSource src = ReadTsv(SourcesFolder + u"/cashflow.tsv"_s, kColumns);
    auto *list = new TGlbFactInpFlowFamily(Manager.GetFamilyManager());
    list->AddDateToCalendar(kFlowLayout2000, KeyDate20000401);
    list->AddDateToCalendar(kFlowLayout2011, KeyDate20110201);
    std::set<std::pair<qint16, qint16>> keys;
    // The data rows first, in the order their idents first appear.
    std::map<qint16, TFlowItemCreateStruct> rows;
    // Keeps the order of first appearance, which the map loses by sorting: idents 30 and 10 would
    // come out of it as 10 and 30.
    std::vector<qint16> rowOrder;
    std::vector<TFlowItemCreateStruct> lines;
    std::vector<QString> classes;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        const qint16 group = qint16(src.Integer(i, 0, 1, 32767));
        const qint16 ident = qint16(src.Integer(i, 1, 0, kFlowFirstUserIdent - 1, -1));
        if (r[1].isEmpty())
            src.Fail(i, u"ident is empty"_s);
        const qint16 parent = qint16(src.Integer(i, 2, 0, 32767));
        if (!kClasses.contains(r[3]))
            src.Fail(i, u"unknown class \"%1\""_s.arg(r[3]));
        if (r[4].trimmed().isEmpty())
            src.Fail(i, u"name is empty"_s);
        if (!keys.insert({group, ident}).second)
            src.Fail(i, u"duplicate key: line %1_%2 is given twice"_s.arg(group).arg(ident));
        if (parent != 0 && !keys.count({group, parent}))
            src.Fail(i, u"parent %1 is no earlier line of group %2"_s.arg(parent).arg(group));
        TFlowItemCreateStruct line;
        line.ItemGroupNo = group;
        line.ItemIdentNo = ident;
        // Parent 0 stands for no parent, so the parent group becomes 0 too; in group 2, parent 40
        // gives the pair 2 and 40.
        line.ItemParentGroupNo = parent ? group : 0;
        line.ItemParentIdentNo = parent;
        line.ItemName = r[4];
        line.ItemCode = qint32(src.Integer(i, 5, 0, 99999));
        line.ItemFlags = Letters(src, i);
        line.ItemAnlIdentNo = -1;
        line.ItemOrder = qint32(i + 1) * 10;
        lines.push_back(line);
        classes.push_back(r[3]);
        if (ident != 0 && !rows.count(ident)) {
            TFlowItemCreateStruct row;
            row.ItemIdentNo = ident;
            row.ItemName = line.ItemName;
            row.ItemAnlIdentNo = -1;
            if (line.ItemFlags.Contains(efNEGATIVE))
                row.ItemFlags = TEcoFlags{efNEGATIVE};
            rows.emplace(ident, row);
            rowOrder.push_back(ident);
        }
    }
    for (qint16 ident : rowOrder) {
        auto *row = new TDataFactFlowItem(list);
        row->CreateParam(&rows.at(ident));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A class name can pass the list above and still yield no object here, so the result is
        // tested before use. The entries of classes and lines share one index.
        TKvorObject *line = list->CreateNewKvorObject(classes[i]);
        if (!line)
            throw SourceError(u"%1: class %2 is not registered"_s.arg(src.FileName, classes[i]));
        line->CreateParam(&lines[i]);
    }
}
