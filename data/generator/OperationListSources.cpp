#include "OperationListSources.h"

#include "assets/OperationFamilies.h"
#include "core/FlagLetters.h"
#include "core/KvorTypes.h"
#include "core/DescItems.h"
#include "shell/ProjectManagers.h"

#include <set>

using namespace Qt::StringLiterals;

void BuildGlobalItemList(const QString &SourcesFolder, const QString &FileName, TFamily *List)
{
    const TsvSource src = ReadTsv(SourcesFolder + u'/' + FileName, {u"group"_s, u"ident"_s, u"parent"_s, u"name"_s,
                                                                    u"flags"_s, u"itemflags"_s, u"import"_s});
    std::set<std::pair<qint16, qint16>> keys;
    for (std::size_t i = 0; i < src.Rows.size(); ++i) {
        const QStringList &r = src.Rows[i];
        const qint16 group = qint16(src.Integer(i, 0, 0, 32767));
        if (r[1].isEmpty())
            src.Fail(i, u"ident is empty"_s);
        const qint16 ident = qint16(src.Integer(i, 1, 0, 32767));
        if (r[3].trimmed().isEmpty())
            src.Fail(i, u"name is empty"_s);
        if (!keys.insert({group, ident}).second)
            src.Fail(i, u"duplicate key: row %1_%2 is given twice"_s.arg(group).arg(ident));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = group;
        record.ItemIdentNo = ident;
        record.ItemName = r[3];
        for (const QChar letter : r[4]) {
            TEcoFlags one;
            StrToFinFlags(QString(letter), one);
            if (one.IsEmpty())
                src.Fail(i, u"unknown flag letter '%1'"_s.arg(letter));
            record.ItemEcoFlags = record.ItemEcoFlags + one;
        }
        if (!r[5].isEmpty())
            record.ItemFlags = quint32(src.Integer(i, 5, 0, 0x7FFFFFFF));
        if (!r[2].isEmpty()) {
            const qint16 parent = qint16(src.Integer(i, 2, 0, 32767));
            if (!keys.count({group, parent}))
                src.Fail(i, u"parent %1 is no earlier row of group %2"_s.arg(parent).arg(group));
            record.ItemParentGroupNo = group;
            record.ItemParentIdentNo = parent;
        }
        if (!r[6].isEmpty()) {
            const QStringList parts = r[6].split(u'/');
            bool ok[3] = {false, false, false};
            if (parts.size() == 3) {
                record.ItemImportFamily = qint16(parts[0].toShort(&ok[0]));
                record.ItemImportGroupNo = qint16(parts[1].toShort(&ok[1]));
                record.ItemImportIdentNo = qint16(parts[2].toShort(&ok[2]));
            }
            if (!ok[0] || !ok[1] || !ok[2])
                src.Fail(i, u"import \"%1\" is not family/group/ident"_s.arg(r[6]));
        }
        record.ItemOrder = qint32(i + 1);
        auto *row = new TGlobalItem(List);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

void BuildOperationLists(const QString &SourcesFolder, TProjectManager &Manager)
{
    TKvorHostObject *globals = Manager.GetFamilyManager();
    BuildGlobalItemList(SourcesFolder, u"otheroperations.tsv"_s, new TGlbOtherOperationFamily(globals));
    BuildGlobalItemList(SourcesFolder, u"openingdebts.tsv"_s, new TGlbCrdReturnFamily(globals));
    BuildGlobalItemList(SourcesFolder, u"abolish.tsv"_s, new TGlbAbolishFamily(globals));
}
