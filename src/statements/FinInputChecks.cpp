/*
 * Supports the checks of the input statements and the reading of user lines from older files. One
 * group of helpers turns dates, amounts and currency names into fragments for message templates
 * registered by code at the end, and counts warnings by such codes. The other group works in two
 * steps: ReadBindRecord parks each user line of the stream in a bind list, then BindUserLines
 * turns the parked records into catalogue lines and family lines with their values. The second
 * step needs the catalogue parents in place, because it looks them up through the project.
 * ConversionBounds separately works out which periods a change of form touches.
 */
#include "statements/FinInputChecks.h"

#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"
#include "statements/FinLocalFamilies.h"

#include <QLocale>
#include <QtEndian>

using namespace Qt::StringLiterals;

// Amount and unit of a message must come from the same Obj: this scales by its GetScaleValue,
// while ScaledCurrencyText names the currency at that object's scale. Mixing objects could print a
// number beside the wrong unit.
Currency DisplayAmount(TKvorObject *Obj, Currency Value)
{
    return ScaleMoneyValue(Value, dtCost, Obj->GetScaleValue());
}

QString ScaledCurrencyText(TKvorObject *Obj)
{
    // The Russian locale is named explicitly so that lower-casing does not depend on the user's
    // system settings.
    return QLocale(QLocale::Russian).toLower(Obj->GetScaledCurrencyName());
}

// Treats a reporting date as the boundary just after a period: 1 January 2011 gives 2010, while 1
// April 2011 still gives 2011.
int YearOfDayBefore(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date - 1, y, m, d);
    return y;
}

QString DateDigits(TDateTime Date)
{
    // The shift here is one day forward, opposite to the one in YearOfDayBefore, so pass the same
    // unshifted date to both.
    return KvorDateToStr(Date + 1);
}

QString DateWithYearMark(TDateTime Date)
{
    return DateDigits(Date) + u" г."_s;
}

// The first of January is the one day for which YearOfDayBefore answers a year other than the
// date's own.
bool IsFirstOfJanuary(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    return m == 1 && d == 1;
}

// With Date 1 January 2011 and YearsBack 1 the year is 2010 - 1, so the caption names 31 December
// 2009.
QString YearEndCaption(int YearsBack, bool Wrap, TDateTime Date)
{
    const QString caption = u"На 31 декабря %1 г."_s.arg(YearOfDayBefore(Date) - YearsBack);
    // The wrapped form ends in a space because templates such as 12151 put the placeholder
    // directly against the next word ("%sне сходится"); an empty fragment then leaves the sentence
    // intact as well.
    return Wrap ? u"(колонка «%1») "_s.arg(caption) : caption;
}

// A time type beyond the table answers 0, so a caller must test the result before dividing by it.
int PeriodsPerYear(TTimeType TimeType)
{
    return TimeType < PeriodsInYear.size() ? PeriodsInYear[TimeType] : 0;
}

// Dates stand just after their period, so the first quarter is reported in April and the first
// month in February; other time types expect January. Only the month is compared, the day is
// ignored.
bool IsFirstReportingDate(TTimeType TimeType, TDateTime Date)
{
    const int month = MonthOfDate(Date);
    switch (TimeType) {
    case ttQUARTER: return month == 4;
    case ttMONTH: return month == 2;
    default: return month == 1;
    }
}

bool LineNamedAt(TFinLocalInpItem *Line, int I)
{
    // A line whose master is absent or is another kind of catalogue line fails the cast and counts
    // as not named.
    auto *master = dynamic_cast<TFinGlobalInpItem *>(Line->GetMaster());
    if (!master)
        return false;
    const int edition = master->EditionOf(Line->GetDate(I));
    // The edition is -1 for a date before the first one, hence the test before the name is asked.
    // Names are read by the exact rule, so a name in an earlier edition does not make the line
    // count here.
    return edition >= 0 && !master->XGetName(edition).isEmpty();
}

// A missing list counts as empty and gives 0.
int EntriesWithCode(const TErrorList *List, int Code)
{
    int count = 0;
    if (List)
        for (int k = 0; k < List->Count(); ++k)
            if (List->GetErrorCode(k) == Code)
                ++count;
    return count;
}

// Takes the family's own warnings of one code out of a count when the period check named by
// PeriodBit is hidden. With an inherited count of 5 and two such entries the answer is 3; with the
// bit clear it stays 5.
int WarningCountLess(TFamily *Family, int InheritedCount, int Code, quint8 PeriodBit)
{
    // A count of zero or less is handed back unchanged, and the warning list is not walked.
    if (InheritedCount <= 0 || (ProblemsHiddenPeriodChecks & PeriodBit) == 0)
        return InheritedCount;
    // The floor of 0 matters when the list holds more entries of the code than were inherited: 1
    // less 2 gives 0, not -1.
    return std::max(0, InheritedCount - EntriesWithCode(Family->WarningList(), Code));
}

// ---- user lines of older files ----

int TailColumns()
{
    // Depends on the format version of the file being read, so it is meaningful only during that
    // read: version 30 gives 2 columns, version 31 gives 3.
    return ReadingFormatVersion() > 30 ? 3 : 2;
}

bool TailHasValues(TKvorObject *Family)
{
    // The same rule as a line's head: values only with periods, and never
    // while the variant is being created.
    return Family->GetRange() > 0 && !Family->GetIsCreateNewProject();
}

// Reads one user line, head first and then its value block, in stream order. WithValues and the
// list's DataSize must match what the file holds, otherwise every later read starts at the wrong
// byte.
void ReadBindRecord(TStream &Stream, TFinBindList &List, qint32 Group, qint32 Ident, bool WithValues)
{
    PFinBindRecord record = List.AddItem();
    record->GroupNo = Group;
    // No catalogue ident is known at this point; the number from the file is kept apart in
    // OldIdent.
    record->IdentNo = -1;
    record->OldIdent = Ident;
    TFinUserLineHead head;
    ReadUserLineHead(Stream, head, false, 0, 0, nullptr);
    record->Name = head.Name;
    record->Flags = head.Flags;
    record->ParentGroupNo = head.ParentGroupNo;
    record->ParentIdentNo = head.ParentIdentNo;
    record->Level = head.Level;
    record->Order = head.Order;
    if (WithValues && List.DataSize() > 0)
        Stream.ReadBuffer(record->FinData.data(), List.DataSize());
}

// The block is stored column by column, each holding one 8-byte little-endian raw currency value
// per period. With 4 periods, column 1 at period 2 starts at byte (1 * 4 + 2) * 8 = 48. The line's
// range must therefore equal the one the block was laid out for, or values land in wrong periods.
void TakeRecordValues(TFinLocalInpItem *Line, const QByteArray &Block, int Columns)
{
    const int periods = Line->GetRange() + 1;
    for (int j = 0; j < Columns; ++j)
        for (int p = 0; p < periods; ++p) {
            const qsizetype offset = (qsizetype(j) * periods + p) * 8;
            // Offsets only grow, so the first value that does not fit ends the whole copy; an
            // empty block sets nothing and the remaining cells keep what they had.
            if (offset + 8 > Block.size())
                return;
            // The stored integer is already in Currency's raw form, so it is taken over without
            // scaling.
            Line->SetFinData(p, j, Currency::FromRaw(qFromLittleEndian<qint64>(Block.constData() + offset)));
        }
}

// Gives each parked record a catalogue line and a new line in the family. The parent is looked up
// under the Group argument, not under the record's ParentGroupNo.
void BindUserLines(TFinLocalBaseFamily *Family, TFinBindList &List, qint16 Group, int Columns)
{
    TKvorObject *project = Family->GetProject();
    for (int k = 0; k < List.Count(); ++k) {
        PFinBindRecord record = List.GetItems(k);
        auto *parent = dynamic_cast<TFinGlobalInpItem *>(
            project ? project->SearchObject(kFinInputCatalogueNo, Group, qint16(record->ParentIdentNo)) : nullptr);
        // A missing project also ends here, since the lookup then yields null.
        KVOR_ASSERT(parent != nullptr, "TFinLocalInFamily: parent of a user line");
        // Finds by name before creating, so records with equal names under one parent share a
        // catalogue line.
        TFinGlobalInpItem *master = GetNewGlobalUserInpItem(parent, record->Name);
        KVOR_ASSERT(master != nullptr, "TFinLocalInFamily: user line");
        auto *line = dynamic_cast<TFinLocalInpItem *>(Family->CreateNewKvorObject(u"TFinLocalInpItem"_s));
        KVOR_ASSERT(line != nullptr, "TFinLocalInFamily: user line");
        line->SetMaster(master);
        // The new line already belongs to the family, so the search could return it; the
        // comparison keeps a line from becoming its own parent. When no parent is found the line
        // is left as created.
        if (TKvorItem *own = Family->FindItemWord(Group, qint16(record->ParentIdentNo)); own && own != line)
            line->SetParent(own);
        TakeRecordValues(line, record->FinData, Columns);
    }
}

// Answers whether the change at FormDate concerns the family and, if so, the first and last period
// to convert. The bounds are written only when the answer is true, so callers must not read them
// after false.
bool ConversionBounds(TKvorObject *Family, TDateTime FormDate, bool ByDateIndex, int &StartIdx, int &StopIdx)
{
    const int range = Family->GetRange();
    // The last period lies before the form's date, so there is nothing to convert.
    if (Family->GetDate(range) < FormDate)
        return false;
    const int start = ByDateIndex ? Family->GetDateIndex(FormDate) : Family->IndexOfDate(FormDate);
    if (Family->GetIsFact()) {
        // A negative index, from a form date before the first period, becomes 0 and all periods
        // are covered. With range 5 and index 2 the bounds are 2 to 5.
        StartIdx = std::max(0, start);
        StopIdx = range;
        return true;
    }
    // A family that is not fact converts its period 0 alone, and only when the form date falls
    // exactly on that index.
    if (start != 0)
        return false;
    StartIdx = StopIdx = 0;
    return true;
}

void RegisterInputCheckMessages()
{
    // The static initialiser runs once, so repeated calls do not register again. Arguments fill
    // each template in order, so its placeholders must keep their number, order and kind: 12061
    // takes a line code before the name, 12065 the name alone; 12221 takes a date that 12241 does
    // not.
    static const bool registered = RegisterStringResources({
        {12061, u"Занесено отрицательное значение по строке %s (\"%s\") на %s. Проверьте правильность заполнения баланса (формы №1)%s."_s},
        {12065, u"Занесено отрицательное значение по строке \"%s\" на %s. Проверьте правильность заполнения баланса (формы №1)%s."_s},
        {12071, u"Занесено отрицательное значение по строке %s (\"%s\"). Проверьте правильность заполнения исходного баланса (формы №1)%s."_s},
        {12075, u"Занесено отрицательное значение по строке \"%s\". Проверьте правильность заполнения исходного баланса (формы №1)%s."_s},
        {12001, u"Значение показателя по строке %s (\"%s\") на %s превышает суммарное значение входящих в нее статей %sна %.3n %s Проверьте правильность заполнения баланса (см. \"Баланс (форма №1)%s\")."_s},
        {12021, u"Значение показателя по строке %s (\"%s\") исходного баланса %sпревышает суммарное значение входящих в нее статей %sна %.3n %s Проверьте правильность заполнения баланса (см. \"Исходный баланс\")."_s},
        {12101, u"Значение показателя по строке %s (\"%s\") на %s не может быть меньше суммы входящих в нее статей %s(см. \"Баланс (форма №1)%s\")."_s},
        {12121, u"Значение показателя по строке %s (\"%s\") исходного баланса %sне может быть меньше суммы входящих в нее статей %s(см. \"Исходный баланс\")."_s},
        {12151, u"Баланс (форма №1) на %s %sне сходится. Актив больше пассива на %.4n %s."_s},
        {12153, u"Баланс (ф.№1) на %s %sне сходится. Пассив больше актива на %.4n %s."_s},
        {11141, u"Исходный баланс %sне сходится. Актив больше пассива на %.4n %s (см. \"Исходный баланс\")."_s},
        {11143, u"Исходный баланс %sне сходится. Пассив больше актива на %.4n %s (см. \"Исходный баланс\")."_s},
        {12161, u"В инвестиционном проекте для нового предприятия исходный баланс (форма №1) не должен содержать данных по статье %d (см. \"Исходный баланс\")."_s},
        {21001, u"Проверьте заполнение данных по по статье \"%s\" на %s (см. \"Баланс (форма №1), %s\"). Возможно, допущена ошибка (значение показателя отличается от указанного в балансе на %s) или была проведена переоценка (корректировка) величины, отражаемой в данной статье."_s},
        {12221, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (валовая прибыль не равна разности между выручкой и себестоимостью)."_s},
        {12225, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (прибыль (убыток) от продаж не равна разности между валовой прибылью и коммерческими и управленческими расходами)."_s},
        {12231, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (значение прибыли (убытка) до налогообложения не равно сумме прибыли (убытка) от продаж и прочих доходов и расходов)."_s},
        {12235, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (указанное значение не соответствует расчетному: Прибыль (убыток) до налогообложения + Отложенные налоговые активы - Отложенные налоговые обязательства - Текущий налог на прибыль - Прочие расходы, влияющие на чистую прибыль)."_s},
        {12265, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (указанное значение не соответствует расчетному: Прибыль (убыток) до налогообложения – Текущий налог на прибыль – Изменение отложенных налоговых обязательств + Изменение отложенных налоговых активов – Прочее)."_s},
        {12291, u"Проверьте заполнение данных по статье %s на %s (см. \"Отчет (форма №2), за %s период\"). Возможно, допущена ошибка (указанное значение не соответствует расчетному: Выручка – Расходы по обычной деятельности – Проценты к уплате + Прочие доходы – Прочие расходы – Налоги на прибыль (доходы))."_s},
        {12241, u"Проверьте заполнение данных по статье %s (см. \"Исходный отчет, за %s период\"). Возможно, допущена ошибка (валовая прибыль не равна разности между выручкой и себестоимостью)."_s},
        {12245, u"Проверьте заполнение данных по статье %s на (см. \"Исходный отчет, за %s период\"). Возможно, допущена ошибка (прибыль (убыток) от продаж не равна разности между валовой прибылью и коммерческими и управленческими расходами)."_s},
        {12251, u"Проверьте заполнение данных по статье %s (см. \"Исходный отчет, за %s период\"). Возможно, допущена ошибка (значение прибыли (убытка) до налогообложения не равно сумме прибыли (убытка) от продаж и прочих доходов и расходов)."_s},
        {12255, u"Проверьте заполнение данных по статье %s (см. \"Исходный отчет, за %s период\"). Возможно, допущена ошибка (указанное значение не соответствует расчетному: Прибыль (убыток) до налогообложения + Отложенные налоговые активы - Отложенные налоговые обязательства - Текущий налог на прибыль - Прочие расходы, влияющие на чистую прибыль)."_s},
        {12285, u"Проверьте заполнение данных по статье %s (см. \"Исходный отчет, за %s период\"). Возможно, допущена ошибка (указанное значение не соответствует расчетному: Прибыль (убыток) до налогообложения – Текущий налог на прибыль – Изменение отложенных налоговых обязательств + Изменение отложенных налоговых активов – Прочее)."_s},
        {21011, u"Проверьте заполнение данных по статье \"%s\" на %s (см. \"Отчет (форма №2), за аналогичный период\"). Возможно, допущена ошибка (значение показателя отличается от указанного на %s) или была проведена корректировка данных отчетности."_s},
        {12201, u"Проверьте заполнение данных по статье %s на %s (см. Отчет (форма №2)). Возможно, допущена ошибка (значение показателя не должно быть меньше, чем в предыдущем периоде, так как данные в форме №2 представляются нарастающим итогом с начала года до отчетной даты) или была проведена корректировка данных отчетности."_s},
        {12211, u"Проверьте заполнение данных по статье %s на %s (см. Отчет (форма №2), за аналогичный период). Возможно, допущена ошибка (значение показателя не должно быть меньше, чем в предыдущем периоде, так как данные в форме №2 представляются нарастающим итогом с начала года до отчетной даты) или была проведена корректировка данных отчетности."_s},
        {11801, u"Проверьте заполнение данных по статье \"Чистая прибыль по итогам завершенного финансового года (э)\" на %s (см. \"Дополнительные данные по отчету\"). Возможно, допущена ошибка (значение не соответствует данным Отчета (форма №2))."_s},
        {12081, u"Величина просроченной краткосрочной дебиторской задолженности на %s не может быть больше значения показателя по строке %s \"%s\" (см. \"Баланс (форма №1)\" и \"Дополнительные данные по балансу\")."_s},
        {11811, u"Значение показателя по строке \"Доходы будущих периодов\" на %s не может быть меньше величины доходов будущих периодов в связи с получением государственной помощи, а также безвозмездным получением имущества (см. \"Баланс (форма №1)\" и \"Дополнительные данные по балансу\")."_s},
        {11901, u"Проверьте заполнение данных по статье \"%s\" за %s (см. табл. \"Доходы и расходы\"). Возможно, допущена ошибка (значение показателя не должно быть меньше, чем в предыдущем периоде, так как данные представляются нарастающим итогом с начала года до отчетной даты)."_s},
        {11911, u"Проверьте заполнение данных по статье \"%s\" за %s (см. табл. \"Доходы и расходы\").  Возможно, допущена ошибка (%s не равны сумме входящих статей)."_s},
        {11921, u"Значение показателя по строке \"%s\" на %s не может быть меньше суммы значений входящих в нее статей (см. табл. \"Имущество и источники финансирования\")."_s},
    });
    (void)registered;
}
