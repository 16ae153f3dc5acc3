// The sheet model on an in-memory sheet: names, number formats, cells and
// ranges, borders, merges and the page set-up kept by the base sheet.
#include "core/ExportSheets.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SheetModel, NormalizedCaptionMakesATextASheetName)
{
    const std::pair<QString, QString> cases[] = {
        {u"Итоги: 2011/2012 гг."_s, u"Итоги_2011_2012_гг"_s},
        {u"[Баланс]"_s, u"Баланс"_s},                 // brackets are refused by spreadsheets
        {u"'Отчет'"_s, u"Отчет"_s},                   // so are apostrophes at either end
        {u"_'Отчет о прибылях'!"_s, u"Отчет_о_прибылях"_s},
        {u"Доходы - прочие"_s, u"Доходы_-_прочие"_s},
        {u"План (2012)"_s, u"План_(2012"_s},
        {u"Σ №1 ¹"_s, u"Σ_№1"_s},                     // letters and digits of any script
        {u"  "_s, QString()},
        {QString(40, u'я'), QString(31, u'я')},
        {QString(30, u'я') + u"'x"_s, QString(30, u'я')},   // no apostrophe left by the cut
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(TCustomSheet::NormalizedCaption(caption), name) << caption.toStdString();
}

} // namespace
