/*
 * Reads the budget table row by row, checks each row and turns it into a TInpBudgetItem in a new
 * global family. The set of keys gathered on the way serves the duplicate test, the parent test
 * and the closing test for root rows. A row is created as soon as its own checks pass, so parents
 * have to stand above their children in the source.
 */
#include "BudgetSources.h"

#include "core/KvorTypes.h"
#include "reported/BudgetFamilies.h"
#include "reported/FactFlowFamilies.h"
#include "shell/ProjectManagers.h"

#include <set>

using namespace Qt::StringLiterals;

void BuildBudgetRows(const QString &SourcesFolder, TProjectManager &Manager)
{
    const TsvSource src =
        ReadTsv(SourcesFolder + u"/budget.tsv"_s, {u"group"_s, u"ident"_s, u"parent"_s, u"name"_s, u"import"_s});
    auto *list = new TGlbInpBudgetFamily(Manager.GetFamilyManager());
    std::set<std::pair<qint16, qint16>> keys;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        const qint16 group = qint16(src.Integer(i, 0, 1, 32767));
        if (r[1].isEmpty())
            src.Fail(i, u"ident is empty"_s);
        const qint16 ident = qint16(src.Integer(i, 1, 0, 32767));
        const bool root = r[2].isEmpty();
        const qint16 parent = qint16(src.Integer(i, 2, 0, 32767));
        if (r[3].trimmed().isEmpty())
            src.Fail(i, u"name is empty"_s);
        // Catches both cases: ident 0 with a parent, and any other ident without one.
        if (root != (ident == 0))
            src.Fail(i, u"only the root row of a group (ident 0) has no parent"_s);
        if (!keys.insert({group, ident}).second)
            src.Fail(i, u"duplicate key: row %1_%2 is given twice"_s.arg(group).arg(ident));
        if (!root && !keys.count({group, parent}))
            src.Fail(i, u"parent %1 is no earlier row of group %2"_s.arg(parent).arg(group));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = group;
        record.ItemIdentNo = ident;
        record.ItemName = r[3];
        if (!root) {
            record.ItemParentGroupNo = group;
            record.ItemParentIdentNo = parent;
        }
        if (!r[4].isEmpty()) {
            record.ItemImportFamily = kFactFlowFamilyNo;
            // The three rows after the import ident must also lie below kFlowFirstUserIdent, hence
            // the 4: the highest import plus 3 is kFlowFirstUserIdent - 1.
            record.ItemImportIdentNo = qint16(src.Integer(i, 4, 1, kFlowFirstUserIdent - 4));
        }
        record.ItemOrder = qint32(i + 1) * 10;
        auto *row = new TInpBudgetItem(list);
        row->CreateParam(&record);
    }
    for (qint16 group : {kBudgetInGroup, kBudgetOutGroup})
        if (!keys.count({group, 0}))
            throw SourceError(u"%1: group %2 has no root row"_s.arg(src.FileName).arg(group));
}
