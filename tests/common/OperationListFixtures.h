#pragma once
// The global lists of other cash flows (10031), opening debts (10032) and
// 10039 of the test variants' manager: the keys the plan sections rely on,
// without the links to the opening balance that the shipped lists have
// (generated from data/sources/otheroperations.tsv and openingdebts.tsv).

#include "assets/OperationFamilies.h"
#include "common/ProfitListFixtures.h"
#include "core/KvorTypes.h"
#include "core/DescItems.h"

inline void FillTestOperationLists(TKvorHostObject *Globals)
{
    FillTestGlobalList(new TGlbOtherOperationFamily(Globals),
                       {{16, 0, -1, u"Прочие притоки денежных средств", TEcoFlags{efSUBTOTAL}},
                        {16, 3, 0, u"Прочие поступления", TEcoFlags()},
                        {32, 0, -1, u"Прочие оттоки денежных средств", TEcoFlags{efSUBTOTAL}},
                        {32, 3, 0, u"Прочие выплаты", TEcoFlags()}});
    FillTestGlobalList(new TGlbCrdReturnFamily(Globals),
                       {{48, 0, -1, u"Кредиторская задолженность, всего", TEcoFlags{efSUBTOTAL}},
                        {48, 2, 0, u"Задолженность перед персоналом организации", TEcoFlags()},
                        {48, 10, -1, u"НДС по приобретенным ценностям", TEcoFlags()},
                        {48, 11, -1, u"НДС по приобретенным ценностям к возмещению", TEcoFlags()},
                        {24, 100, -1, u"Долгосрочная дебиторская задолженность", TEcoFlags{efSUBTOTAL}},
                        {24, 110, 100, u"Покупатели и заказчики", TEcoFlags()},
                        {24, 200, -1, u"Краткосрочная дебиторская задолженность", TEcoFlags{efSUBTOTAL}},
                        {24, 210, 200, u"Покупатели и заказчики", TEcoFlags()},
                        {24, 310, -1, u"Погашение задолженности покупателей и заказчиков", TEcoFlags{efINVISIBLE}}});
    new TGlbAbolishFamily(Globals);
}
