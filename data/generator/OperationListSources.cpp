/*
 * Builds three global lists whose rows carry item flags and an import reference besides the common
 * columns. ListRowRecord checks and fills the common part of each record, the loop here adds the
 * rest, and the item is then created from the whole record.
 */
#include "OperationListSources.h"

#include "GlobalListSources.h"

#include "assets/OperationFamilies.h"
#include "core/KvorTypes.h"
#include "core/DescItems.h"
#include "shell/ProjectManagers.h"

#include <set>

using namespace Qt::StringLiterals;

void BuildGlobalItemList(const QString &SourcesFolder, const QString &FileName, TFamily *List)
{
    // The first five columns must keep this order, because ListRowRecord reads them by position.
    const TsvSource src = ReadTsv(SourcesFolder + u'/' + FileName, {u"group"_s, u"ident"_s, u"parent"_s, u"name"_s,
                                                                    u"flags"_s, u"itemflags"_s, u"import"_s});
    std::set<std::pair<qint16, qint16>> keys;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        TEcoItemCreateStruct record = ListRowRecord(src, i, keys);
        if (!r[5].isEmpty())
            record.ItemFlags = quint32(src.Integer(i, 5, 0, 0x7FFFFFFF));
        if (!r[6].isEmpty()) {
            const QStringList parts = r[6].split(u'/');
            // The marks stay false unless there are exactly three parts, so 10/5 fails the same
            // test as a part that is no number or exceeds 16 bits, such as 40000.
            bool ok[3] = {false, false, false};
            if (parts.size() == 3) {
                record.ItemImportFamily = qint16(parts[0].toShort(&ok[0]));
                record.ItemImportGroupNo = qint16(parts[1].toShort(&ok[1]));
                record.ItemImportIdentNo = qint16(parts[2].toShort(&ok[2]));
            }
            if (!ok[0] || !ok[1] || !ok[2])
                src.Fail(i, u"import \"%1\" is not family/group/ident"_s.arg(r[6]));
        }
        auto *row = new TGlobalItem(List);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

// The families join the manager in the order of these calls.
void BuildOperationLists(const QString &SourcesFolder, TProjectManager &Manager)
{
    TKvorHostObject *globals = Manager.GetFamilyManager();
    BuildGlobalItemList(SourcesFolder, u"otheroperations.tsv"_s, new TGlbOtherOperationFamily(globals));
    BuildGlobalItemList(SourcesFolder, u"openingdebts.tsv"_s, new TGlbCrdReturnFamily(globals));
    BuildGlobalItemList(SourcesFolder, u"abolish.tsv"_s, new TGlbAbolishFamily(globals));
}
