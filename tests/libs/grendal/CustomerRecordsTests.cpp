// The helpers both dialogs of the customers directory share.
#include "CustomerRecords.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

TEST(CustomerRecords, ANewIdentifierIsAboveTheCounterAndEveryIdentifierHeld)
{
    const struct {
        std::vector<qint32> Ids;
        qint32 Counter;
        qint32 Expected;
    } cases[] = {
        {{0, 1, 2, 3, 4}, 4, 5},
        {{0, 1, 3, 4}, 3, 5},      // a gap: 4 is taken
        {{0, 1, 9}, 2, 10},        // 9 may be a partner deleted in this session
        {{}, -1, 0},
        {{0, 1}, 6, 7},            // the counter runs on past partners added before
        {{0, 1, std::numeric_limits<qint32>::max()}, 2, 2},
    };
    for (const auto &c : cases) {
        TPartnersList list;
        for (qint32 id : c.Ids) {
            TPartnerDef def;
            InitPartnerDef(def);
            def.PartnerId = id;
            list.AddCopy(def);
        }
        EXPECT_EQ(NewPartnerId(list, c.Counter), c.Expected) << c.Ids.size() << " ids, counter " << c.Counter;
    }
}

TEST(CustomerRecords, PrefixSearchFindsTheFirstNameNotBelowTheText)
{
    const QStringList names = {u"Альфа"_s, u"бета"_s, u"Бетон"_s, u"Гамма"_s};
    const struct {
        QString Text;
        int Expected;
    } cases[] = {{u"Б"_s, 1}, {u"бетО"_s, 2}, {u"ал"_s, 0}, {u"В"_s, -1}, {u"Я"_s, -1}, {u""_s, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FindPrefixIndex(names, c.Text), c.Expected) << c.Text.toStdString();
    EXPECT_EQ(FindPrefixIndex({}, u"А"_s), -1);
}

} // namespace
