/*
 * Turns variant dates and exchange-file kinds into the texts and checks of the dialogs, and keeps
 * their last folder in the settings. In the kind functions a value other than efkFact or efkPlan
 * counts as any kind. The folder functions share one ini key: RememberExchangeFileFolder writes it
 * and ExchangeFileStartFolder reads it back.
 */
#include "shell/VariantDialogs.h"

#include "core/AppConfig.h"
#include "core/DateSerials.h"
#include "core/IniFiles.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kDirectoriesSection = u"Directories"_s;
const QString kLastDirectoryKey = u"LastDirectory"_s;

QString PeriodText(TTimeType TimeType, TDateTime Date)
{
    static const char16_t *const kMonths[12] = {u"янв.", u"фев.", u"март", u"апр.", u"май",  u"июнь",
                                                u"июль", u"авг.", u"сен.", u"окт.", u"нояб.", u"дек."};
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    switch (TimeType) {
    case ttYEAR: return u"%1 г."_s.arg(year);
    // Integer division maps months 1-3 to quarter 1 and so on: May gives (5 - 1) / 3 + 1 = 2.
    case ttQUARTER: return u"%1-й кв. %2"_s.arg((month - 1) / 3 + 1).arg(year);
    case ttMONTH: return u"%1 %2"_s.arg(QString::fromUtf16(kMonths[month - 1])).arg(year);
    default: return QString();
    }
}

} // namespace

// ToTime stands before FromTime and both have the same type, so swapped arguments compile and
// reverse the range.
void FormatPeriodRange(TTimeType TimeType, QString &S, TDateTime ToTime, TDateTime FromTime)
{
    int back = 0;
    switch (TimeType) {
    case ttYEAR: back = 12; break;
    case ttQUARTER: back = 3; break;
    case ttMONTH: back = 1; break;
    default: S.clear(); return;
    }
    // The dates lie one period too late, so both go back by its length. For quarters, a FromTime
    // of 1 April 2012 becomes 1 January ("1-й кв. 2012"), and a ToTime of 1 January 2013 becomes 1
    // October 2012 ("4-й кв. 2012").
    const TDateTime first = IncMonth(FromTime, -back);
    const TDateTime last = IncMonth(ToTime, -back);
    S = PeriodText(TimeType, first);
    // Compared as whole days, so a different time of day does not write the same period twice.
    if (TruncDays(first) != TruncDays(last))
        S += u" - "_s + PeriodText(TimeType, last);
}

QStringList ExchangeFileFilters(int Kind)
{
    // Both letter cases are listed because a file dialog may match patterns by case.
    const QString fact = u"Файлы вариантов по факту (*.fct *.FCT)"_s;
    const QString plan = u"Файлы плановых вариантов (*.pln *.PLN)"_s;
    switch (Kind) {
    case efkFact: return {fact};
    case efkPlan: return {plan};
    default: return {u"Все файлы вариантов (*.fct *.pln *.FCT *.PLN)"_s, fact, plan};
    }
}

QString ExchangeFileDefaultSuffix(int Kind)
{
    switch (Kind) {
    case efkFact: return u"FCT"_s;
    case efkPlan: return u"PLN"_s;
    default: return QString();
    }
}

bool IsExchangeFileName(const QString &FileName, int Kind)
{
    // Only the part after the last dot counts: "a.pln.fct" is a fact file.
    const QString suffix = QFileInfo(FileName).suffix();
    const bool fact = suffix.compare(u"fct"_s, Qt::CaseInsensitive) == 0;
    const bool plan = suffix.compare(u"pln"_s, Qt::CaseInsensitive) == 0;
    switch (Kind) {
    case efkFact: return fact;
    case efkPlan: return plan;
    default: return fact || plan;
    }
}

QString ExchangeFileKindError(const QString &FileName, int Kind)
{
    const QString fact = u"файлы вариантов по факту (*.fct)"_s;
    const QString plan = u"файлы плановых вариантов (*.pln)"_s;
    const QString kinds = Kind == efkFact ? fact : Kind == efkPlan ? plan : fact + u" и "_s + plan;
    // Both texts go into one arg call, so a "%2" inside the file name is not taken for a
    // placeholder.
    QString text = u"Файл \"%1\" не является файлом обмена вариантами: отсюда считываются только %2."_s.arg(
        QDir::toNativeSeparators(FileName), kinds);
    if (QFileInfo(FileName).suffix().compare(u"var"_s, Qt::CaseInsensitive) == 0)
        text += u"\nФайл варианта (*.var) открывается командой \"Открыть ...\" меню \"Вариант\"."_s;
    return text;
}

QString ExchangeFileStartFolder()
{
    QString folder;
    if (TIniFile *ini = GetConfigIniFile(1))
        folder = ini->ReadString(kDirectoriesSection, kLastDirectoryKey, QString());
    // Without a settings file the folder is still empty here and ends at the home folder, as does
    // one that has since been removed.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

void RememberExchangeFileFolder(const QString &FileName)
{
    // Without a settings file nothing is remembered and no error is raised.
    if (TIniFile *ini = GetConfigIniFile(1))
        ini->WriteString(kDirectoriesSection, kLastDirectoryKey,
                         QDir::toNativeSeparators(QFileInfo(FileName).absolutePath()));
}
