/*
 * Builds the wizard's selection lists and converts its values, with no state of its own beyond the
 * cached classifier name. Title look-ups go through dmInput(), whose current record is shared, so
 * asking for a title also moves the entry on which a picker opens. Each list pairs texts with
 * identifiers and carries the index to select; the interval identifiers are the ones
 * ShiftByInterval takes.
 */
#include "InputData.h"

#include "core/Editions.h"
#include "core/KvorTypes.h"
#include "shell/ClassifierTables.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString &OkvedName()
{
    static const QString name = QString::fromUtf16(kOkvedTable);
    return name;
}

} // namespace

QString LookupOKVEDTitle(const QString &code)
{
    if (code.isEmpty())
        return QString();
    TdmInput &dm = dmInput();
    // The row is an index into CodeRows, negative when nothing matches. That test must come before
    // the cast to size_t, which would turn -1 into a huge index.
    const int row = dm.LocateCode(OkvedName(), code);
    return row < 0 ? QString() : dm.CodeRows(OkvedName())[std::size_t(row)].second;
}

int GuessActivityByOKVED(const QString &code, QString &title)
{
    title = LookupOKVEDTitle(code);
    return code.startsWith(u"01"_s) ? kActivityAgriculture : kActivityProduction;
}

TValueList ActivityList(int currentCode, quint8 productCode, bool isFact)
{
    static const std::pair<QStringView, int> kinds[] = {
        {u"Производство", 1}, {u"Торговля", 2}, {u"Услуги", 3}, {u"Сельское хозяйство", 4},
        {u"Прочая деятельность", kActivityOther}};
    TValueList list;
    for (const auto &[text, code] : kinds)
        if (IsActivitySupported(productCode, CalcTypeFromActivityCode(code), isFact))
            list.Entries.emplace_back(text.toString(), code);
    if (currentCode == kActivitySimplified)
        list.Entries.emplace_back(u"Упрощенная система налогообложения"_s, kActivitySimplified);
    const bool stored = (currentCode >= 1 && currentCode <= 7) || currentCode == kActivityOther
                        || currentCode == kActivitySimplified;
    // Index 0 is the fallback: a stored code whose kind the product does not allow has no entry,
    // so the loop below finds nothing and the first entry stays selected. An empty list gives -1.
    list.Selected = list.Entries.empty() ? -1 : 0;
    if (stored)
        for (std::size_t i = 0; i < list.Entries.size(); ++i)
            if (list.Entries[i].second == currentCode)
                list.Selected = int(i);
    return list;
}

TValueList IntervalList(int index)
{
    TValueList list{{{u"Месяц"_s, ttMONTH}, {u"Квартал"_s, ttQUARTER}, {u"Год"_s, ttYEAR}}, 0};
    if (index >= 0 && index < int(list.Entries.size()))
        list.Selected = index;
    return list;
}

TValueList ScaleList()
{
    return {{{u"единицы"_s, 0}, {u"тысячи"_s, 3}, {u"миллионы"_s, 6}, {u"миллиарды"_s, 9}}, 1};
}

TValueList CurrencyList(int currentCode)
{
    TValueList list{{{u"рубль"_s, 810}, {u"доллар США"_s, 840}, {u"ЕВРО"_s, 978}, {u"фунт стерлингов"_s, 826},
                     {u"японская йена"_s, 392}},
                    0};
    if (currentCode == 48)
        list.Entries.emplace_back(u"немецкая марка"_s, 48);
    if (currentCode == 22)
        list.Entries.emplace_back(u"французский франк"_s, 22);
    // A positive code that is not in the list leaves nothing selected. 978 gives index 2; 48 gives
    // index 5, as it was appended above.
    list.Selected = -1;
    if (currentCode <= 0)
        list.Selected = 0;
    for (std::size_t i = 0; i < list.Entries.size() && currentCode > 0; ++i)
        if (list.Entries[i].second == currentCode)
            list.Selected = int(i);
    return list;
}

bool IsInvestmentProject(int ProjectType)
{
    return ProjectType == ptInvestOld || ProjectType == ptInvestNew;
}

TDateTime ShiftByInterval(int interval, bool backward, TDateTime date)
{
    const int sign = backward ? -1 : 1;
    switch (interval) {
    case ttYEAR:
        return IncMonth(date, 12 * sign);
    case ttQUARTER:
        return IncMonth(date, 3 * sign);
    case ttMONTH:
        return IncMonth(date, sign);
    default:
        return date;
    }
}

double PowerOfTen(int n)
{
    return std::pow(10.0, n);
}

// Character 0 is skipped because TextToFlags stops at it. A trip through the set sorts and drops
// repeats: "BAB" comes back as "AB".
QByteArray FlagsToText(const TFlagChars &flags)
{
    QByteArray text;
    for (std::size_t c = 1; c < flags.size(); ++c)
        if (flags.test(c))
            text.append(char(c));
    return text;
}

TFlagChars TextToFlags(QByteArrayView text)
{
    TFlagChars flags;
    for (char c : text) {
        if (c == 0)
            break;
        // Where char is signed, a byte such as 0xC0 would without the cast become a huge index,
        // and set() would throw.
        flags.set(quint8(c));
    }
    return flags;
}
