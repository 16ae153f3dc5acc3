/*
 * Turns the errors and warnings kept by a variant's families into numbered text, narrowed to a
 * range of periods, and keeps that range between sessions. ProblemPeriods makes the list of
 * periods first; the other functions take Start and Stop as indexes into that list, so they must
 * be given the list made for the same variant. ProblemLines walks the families twice, once for
 * errors and once for warnings, and TProblemWriter appends to one shared TProblemText.
 * RestoreProblemRange and StoreProblemRange exchange day numbers with the settings file, not
 * indexes.
 */
#include "exchange/ProblemLists.h"

#include "core/AppConfig.h"
#include "core/DateSerials.h"
#include "core/ErrorLists.h"
#include "core/ExportManagers.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/IniFiles.h"
#include "core/KvorHostObjects.h"
#include "core/PeriodCaptions.h"
#include "shell/ProjectOptions.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Both keys are read by RestoreProblemRange and written or deleted by StoreProblemRange, so a new
// spelling would lose the ranges already stored.
const QString kFrom = u"ProblemsFrom"_s;
const QString kTo = u"ProblemsTo"_s;

int DayNumber(TDateTime Date)
{
    // Drops the time of day, so two moments of one date compare equal: 43831.75 and 43831.0 both
    // give 43831.
    return int(std::trunc(Date));
}

// The lines of one kind of problem (errors or warnings) of every family.
class TProblemWriter
{
public:
    // Periods and Text are kept as references, so both must outlive the writer.
    TProblemWriter(TKvorHostObject *Project, const TProblemPeriods &Periods, int Start, int Stop, TProblemText &Text)
        : m_project(Project), m_periods(Periods), m_start(Start), m_stop(Stop), m_text(Text)
    {
    }

    bool Shown(int Period) const
    {
        // When the list starts at the variant's first date, index 0 of an entry has no item, and
        // entry index 1 belongs to item 0. With Start 0 and Stop 2 the entries of indexes 1 to 3
        // are then shown; otherwise those of 0 to 2.
        const int p = m_periods.StartsAtFromTime && m_project->GetIsFact() ? Period - 1 : Period;
        return m_start <= p && p <= m_stop;
    }

    // Writes the entries of List; Skip passes an entry over without marking
    // anything hidden. Answers the next number.
    template <typename Skip>
    int Write(TFamily *Family, TErrorList *List, bool Warnings, int Number, bool &Hidden, bool &HeadingDone,
              const Skip &SkipEntry)
    {
        // A family without a list counts as one with no entries.
        const int count = List ? List->Count() : 0;
        for (int i = 0; i < count; ++i) {
            // This test stands before the range test, so a warning the user switched off does not
            // set Hidden and cannot change the closing message of ProblemLines.
            if (SkipEntry(List->GetErrorCode(i)))
                continue;
            if (!Shown(List->GetDateIndices(i))) {
                Hidden = true;
                continue;
            }
            // The heading waits for the first entry that is really shown, so a range without
            // entries leaves no bare heading. The flag belongs to the caller and lasts over all
            // families, which gives one heading per kind.
            if (!HeadingDone) {
                if (Warnings)
                    m_text.Lines << QString();
                const bool fact = m_project->GetIsFact();
                m_text.Lines << (Warnings ? (fact ? u"      НЕДОЧЕТЫ:"_s : u"      В Бизнес-Плане имеются следующие НЕДОЧЕТЫ:"_s)
                                          : (fact ? u"      ОШИБКИ:"_s : u"      В Бизнес-Плане имеются следующие ОШИБКИ:"_s));
                m_text.Lines << QString();
                HeadingDone = true;
            }
            // The code, the period and the text of an entry are fetched by the same index i, so
            // sorting has to be finished before this loop starts.
            const QString text = Warnings ? Family->GetWarnings(i) : Family->GetErrors(i);
            // The problem text is put in last, so a percent sign with a digit inside it is not
            // taken for a place marker.
            m_text.Lines << u"     %1. %2"_s.arg(Number).arg(text);
            ++Number;
        }
        // The caller passes the result in again for the next family, so the numbers run on: three
        // errors in the first family make the next one start at 4.
        return Number;
    }

private:
    TKvorHostObject *m_project;
    const TProblemPeriods &m_periods;
    int m_start, m_stop;
    TProblemText &m_text;
};

TFamily *NeedFamily(TKvorObject *Object, const char *Place)
{
    auto *family = dynamic_cast<TFamily *>(Object);
    // The cast gives null for a null object as well as for one of another class; Place tells the
    // check where it happened.
    CheckExport(family != nullptr, Place);
    return family;
}

}  // namespace

TProblemPeriods ProblemPeriods(TKvorHostObject *Project)
{
    TProblemPeriods periods;
    if (!Project)
        return periods;
    const TTimeType type = Project->GetTimeType();
    const int step = type == ttYEAR ? 12 : type == ttQUARTER ? 3 : 1;
    const TDateTime from = Project->GetFromTime();
    const TDateTime to = Project->GetToTime();
    // A monthly fact variant starts at its first date only if that lies in February, a quarterly
    // one only if it lies in April; a yearly one does so in any month.
    const bool monthlyOff = type == ttMONTH && MonthOfDate(from) != 2;
    const bool quarterlyOff = type == ttQUARTER && MonthOfDate(from) != 4;
    periods.StartsAtFromTime = Project->GetIsFact() && !monthlyOff && !quarterlyOff;
    const QString prefix(type == ttYEAR ? 11 : type == ttQUARTER ? 4 : 2, u' ');
    // Without StartsAtFromTime the list begins one step earlier, with the base period. A quarterly
    // plan from 1 January 2020 to 31 December 2020 gets 1 October 2019 and then the four quarters
    // of 2020, five items in all.
    TDateTime date = periods.StartsAtFromTime ? from : IncMonth(from, -step);
    // A variant spans some dozens of years at most; the bound only guards a
    // damaged period against an endless list.
    for (int n = 0; to >= date && n < 12 * 1000; ++n) {
        periods.Items.push_back({date, DayNumber(date), prefix + GetPeriodCaption(type, false, date)});
        date = IncMonth(date, step);
    }
    return periods;
}

TProblemText ProblemLines(TKvorHostObject *Project, const TProblemPeriods &Periods, int Start, int Stop,
                          quint8 HiddenChecks)
{
    TProblemText text;
    if (!Project || Project->GetProblemCount() == 0) {
        text.Lines << u"Нет проблем"_s;
        return text;
    }
    TProblemWriter writer(Project, Periods, Start, Stop, text);
    // Both counters hold the next number to give out, so a value still at 1 at the end means that
    // no entry of that kind was written.
    int errors = 1;
    int warnings = 1;
    if (Project->GetErrorCount() > 0) {
        bool heading = false;
        for (int f = 0; f < Project->Count(); ++f) {
            TFamily *family = NeedFamily(Project->GetItems(f), "TfmProblems.DoFillErrors");
            if (!family->ErrorList() || family->ErrorList()->Count() == 0)
                continue;
            // Sorting comes before Write, since the numbers are given in list order.
            family->SortErrors();
            errors = writer.Write(family, family->ErrorList(), false, errors, text.ErrorsHidden, heading,
                                  [](int) { return false; });
        }
    }
    if (Project->GetWarningCount() > 0) {
        bool heading = false;
        // The period comparisons of forms 1, 2 and 4 the user switched off.
        const auto skip = [HiddenChecks](int Code) {
            // Each bit silences one code: a HiddenChecks of 5 passes over 21001 and 21021 and
            // still lists 21011.
            return (Code == 21001 && (HiddenChecks & 0x01)) || (Code == 21011 && (HiddenChecks & 0x02)) ||
                   (Code == 21021 && (HiddenChecks & 0x04));
        };
        for (int f = 0; f < Project->Count(); ++f) {
            TFamily *family = NeedFamily(Project->GetItems(f), "TfmProblems.DoFillWarnings");
            if (!family->WarningList() || family->WarningList()->Count() == 0)
                continue;
            family->SortWarnings();
            warnings = writer.Write(family, family->WarningList(), true, warnings, text.WarningsHidden, heading, skip);
        }
    }
    // Nothing was numbered, so one message takes the place of the list. It speaks of the chosen
    // period only if some entry fell outside the range; if the remaining warnings were all
    // switched off, the plain message appears.
    if (errors == 1 && warnings == 1) {
        text.Lines.clear();
        text.Lines << (text.ErrorsHidden || text.WarningsHidden ? u"За выбранный период ошибки и недочеты отсутствуют"_s
                                                                : u"Нет проблем"_s);
    }
    return text;
}

void RestoreProblemRange(TKvorHostObject *Project, const TProblemPeriods &Periods, int &Start, int &Stop)
{
    const int count = int(Periods.Items.size());
    // These defaults stand whenever nothing usable is stored: the whole list, or -1 for both ends
    // when there are no periods.
    Start = count > 0 ? 0 : -1;
    Stop = count - 1;
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    if (!Project || !ini || count == 0)
        return;
    const QString section = ProjectSettingsSection(Project->GetVarNum());
    if (!ini->SectionExists(section))
        return;
    double from = ini->ReadFloat(section, kFrom, 0);
    double to = ini->ReadFloat(section, kTo, 0);
    // A damaged setting may read as NaN or infinity, which has no valid conversion to a day
    // number; it is treated as not stored.
    if (!std::isfinite(from))
        from = 0;
    if (!std::isfinite(to))
        to = 0;
    if (from != 0 && from < Project->GetFromTime())
        from = Project->GetFromTime();
    if (to > Project->GetToTime())
        to = Project->GetToTime();
    const auto find = [&](double Value, int Otherwise) {
        // Zero is also what ReadFloat gives for an absent key, so it means the end of the list
        // named by Otherwise. A day that matches no item, for example after a change from months
        // to quarters, falls back the same way.
        if (Value == 0)
            return Otherwise;
        const int id = DayNumber(Value);
        for (int i = 0; i < count; ++i)
            if (Periods.Items[size_t(i)].Id == id)
                return i;
        return Otherwise;
    };
    Start = find(from, 0);
    Stop = find(to, count - 1);
    if (Stop < Start)
        Stop = Start;
}

void StoreProblemRange(TKvorHostObject *Project, const TProblemPeriods &Periods, int Start, int Stop)
{
    const int count = int(Periods.Items.size());
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    // Both ends must be real items, because they index Items below; the -1 pair of an empty list
    // stops here.
    if (!Project || !ini || Project->GetIsNewProject() || Start < 0 || Stop < 0 || Start >= count || Stop >= count)
        return;
    const QString section = ProjectSettingsSection(Project->GetVarNum());
    // With the keys gone the next restore takes the whole list, even if the variant has been given
    // more periods since.
    if (Start == 0 && Stop == count - 1) {
        ini->DeleteKey(section, kFrom);
        ini->DeleteKey(section, kTo);
    } else {
        // The day number is written rather than the index, so the choice still finds its period
        // when others are added before it.
        ini->WriteFloat(section, kFrom, Periods.Items[size_t(Start)].Id);
        ini->WriteFloat(section, kTo, Periods.Items[size_t(Stop)].Id);
    }
}

QString ProblemFormsList(const QStringList &Captions)
{
    const QString list = Captions.join(u", "_s);
    // Three captions of 8 characters make 28 with their separators and stay as they are; five make
    // 48 and are put in brackets.
    return list.size() > 38 ? u"Все ("_s + list + u')' : list;
}
