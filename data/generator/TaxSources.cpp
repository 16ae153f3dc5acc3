/*
 * Turns taxes.tsv into tax items of the global list: ReadTsv checks the layout, ListRowRecord
 * makes a create record of each row, and the import cell is parsed here into that record. One set
 * of keys is passed along for the whole loop.
 */
#include "TaxSources.h"

#include "GlobalListSources.h"

#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"
#include "core/FlagLetters.h"
#include "core/KvorTypes.h"
#include "shell/ProjectManagers.h"

#include <set>

using namespace Qt::StringLiterals;

void BuildGlobalTaxList(const QString &SourcesFolder, TProjectManager &Manager)
{
    const TsvSource src = ReadTsv(SourcesFolder + u"/taxes.tsv"_s, {u"group"_s, u"ident"_s, u"parent"_s, u"name"_s,
                                                                    u"flags"_s, u"import"_s});
    auto *list = new TGlbTaxesFamily(Manager.GetFamilyManager());
    std::set<std::pair<qint16, qint16>> keys;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        TEcoItemCreateStruct record = ListRowRecord(src, i, keys);
        // An import of 10023/1/5 gives three numbers; 10023/1 has two parts, so ok stays false and
        // the row fails. toShort also refuses values outside 16 bits, such as 40000.
        if (!r[5].isEmpty()) {
            const QStringList parts = r[5].split(u'/');
            bool ok[3] = {false, false, false};
            if (parts.size() == 3) {
                record.ItemImportFamily = qint16(parts[0].toShort(&ok[0]));
                record.ItemImportGroupNo = qint16(parts[1].toShort(&ok[1]));
                record.ItemImportIdentNo = qint16(parts[2].toShort(&ok[2]));
            }
            if (!ok[0] || !ok[1] || !ok[2])
                src.Fail(i, u"import \"%1\" is not family/group/ident"_s.arg(r[5]));
        }
        auto *row = new TTaxesItem(list);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}
