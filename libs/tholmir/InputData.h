#pragma once
// Reference data of the variant wizard: the activity classifier (OKVED) as the
// program's classifier module keeps it, the entries of the wizard's lists
// (kinds of activity, intervals, scales, currencies) and the small
// conversions of its pages (date step by interval, power of ten, option
// letters). Headless: the pages put the lists into their combo boxes.
//
// The OKVED table is read on its first use and shared with every picker and
// look-up of the process through one current record.

#include "core/DateSerials.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <bitset>
#include <utility>
#include <vector>

// The classifier's name in the Templates folder.
inline constexpr char16_t kOkvedTable[] = u"OKVED";

// Activity codes the wizard offers.
inline constexpr int kActivityProduction = 1;
inline constexpr int kActivityAgriculture = 4;
inline constexpr int kActivityOther = 100;
inline constexpr int kActivitySimplified = 101;

// A list of texts with identifiers and the index to select (-1: none).
struct TValueList {
    std::vector<std::pair<QString, int>> Entries;
    int Selected = -1;
};

// The title of the first record whose code begins with the code (letter case
// counts), which becomes the table's current record; empty for an empty
// code or when none matches.
QString LookupOKVEDTitle(const QString &code);
// The title as above and the kind of activity the code suggests: agriculture
// for codes beginning with "01", else production.
int GuessActivityByOKVED(const QString &code, QString &title);

// The kinds of activity allowed for the product code and the fact flag, with
// simplified taxation only while it is the current code; the current code is
// selected when it is a stored activity code, else the first entry.
TValueList ActivityList(int currentCode, quint8 productCode, bool isFact);
// "Месяц" (3), "Квартал" (2), "Год" (1); the entry at index, else the first.
TValueList IntervalList(int index);
// "единицы" (0), "тысячи" (3), "миллионы" (6), "миллиарды" (9); "тысячи" selected.
TValueList ScaleList();
// The five currencies, and the German mark (48) or the French franc (22) only
// while it is the current code; a code <= 0 selects the rouble.
TValueList CurrencyList(int currentCode);

// An investment project of an enterprise at work or of a new one.
bool IsInvestmentProject(int ProjectType);

// The date one interval later (or earlier): 1 a year, 2 a quarter, 3 a
// month, the day cut to the target month; any other interval keeps the date.
TDateTime ShiftByInterval(int interval, bool backward, TDateTime date);
double PowerOfTen(int n);

// Option letters of a variant as a set of 8-bit characters (the record's
// single-byte text, so letters the program adds keep their bytes).
using TFlagChars = std::bitset<256>;
// The members in ascending character order.
QByteArray FlagsToText(const TFlagChars &flags);
// The bytes of the text up to its first zero.
TFlagChars TextToFlags(QByteArrayView text);
