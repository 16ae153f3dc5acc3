/*
 * Fills the finance calendar and three catalogue families from tab-separated sources, then runs
 * the builders of the further global lists. The order is fixed: the calendar first, because dates
 * become edition indexes through it, then the families and their lines, and the formulas last,
 * because their targets and arguments are looked up among lines already read. Input lines with
 * editions are also kept in a map beside their family, and that map decides how a formula is
 * written. A fault leaves by exception, so the manager may then hold a partly built list.
 */
#include "GlobalInfoSources.h"

#include "BudgetSources.h"
#include "GlobalListSources.h"
#include "OperationListSources.h"
#include "TaxSources.h"
#include "CashFlowSources.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/FinCalendars.h"
#include "core/FlagLetters.h"
#include "shell/ProjectManagers.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinOutFamilies.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The readers below address cells by position in these lists, so a column moved here must be moved
// in the indexes there too.
const QStringList kCalendarColumns = {u"date"_s};
const QStringList kInputColumns = {u"ident"_s, u"parent"_s, u"from"_s,  u"to"_s,   u"name"_s,
                                   u"code"_s,  u"flags"_s,  u"level"_s, u"order"_s, u"help"_s};
// Single-column lines of the input catalogue keep one description.
const QStringList kMonoColumns = {u"ident"_s, u"parent"_s, u"name"_s, u"flags"_s, u"level"_s, u"help"_s};
// One layout serves both output families, fact and plan.
const QStringList kOutputColumns = {u"ident"_s, u"parent"_s, u"name"_s,  u"english"_s, u"flags"_s,
                                    u"level"_s, u"order"_s,  u"help"_s, u"unit"_s};
const QStringList kFormulaColumns = {u"family"_s, u"group"_s, u"ident"_s,    u"from"_s,
                                     u"use"_s,    u"kind"_s,  u"arguments"_s};

// Upper limits handed to Integer, so that the casts to qint16 and qint32 that follow do not change
// a value.
constexpr qint64 kMaxInt16 = 32767;
constexpr qint64 kMaxInt32 = 2147483647;

// Used for messages only; it writes the same day.month.year form that ParseDate reads, so a
// reported date can be searched for in the sources.
QString DateText(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    return QDate(y, m, d).toString(u"dd.MM.yyyy"_s);
}

// A line of the input catalogue and the rows that describe it.
struct InputLine {
    // Null until the first row of the line is read; ReadInputGroup creates the item then.
    TFinGlobalInpItem *Item = nullptr;
    // Taken from the first row; each later row of the line must repeat it.
    qint16 Parent = 0;
    QString ParentWhere;
    std::vector<std::pair<int, int>> Ranges;  // editions from..to of its rows
    // The highest edition of any row, where the line's last formula stops; -1 lies below every
    // edition index.
    int LastEdition = -1;
};

// The rows are collected before any is applied, because the end of an input line's formula depends
// on the other rows of that line.
struct FormulaRow {
    // Index in the source, kept so that faults found in the second pass can still name their line.
    std::size_t Row;
    qint16 Family, Group, Ident;
    // An edition index of the calendar, not a date.
    int From;
    int Use;      // 0 calculation, 1 check
    int Kind;
    QString Arguments;
};

// Used for one Run; the members carry what the earlier steps read over to the formula step.
class GlobalInfoBuilder
{
public:
    GlobalInfoBuilder(const QString &Folder, TProjectManager &Manager)
        : m_folder(Folder + u"/catalogue"_s), m_manager(Manager)
    {
    }

    void Run()
    {
        // Existing families or dates would mix with the ones built here, and edition indexes would
        // no longer match the rows of the calendar source.
        KVOR_ASSERT(m_manager.GetFamilyManager()->GetCount() == 0 && m_manager.FinCalendar()->Range() == 0,
                    "BuildGlobalInfo");
        ReadCalendar();
        // The lines size their editions by the calendar as they are made, so
        // the families are made after it.
        auto *input = new TFinGlobalInFamily(m_manager.GetFamilyManager());
        auto *outFact = new TFinGlobalOutFactFamily(m_manager.GetFamilyManager());
        auto *outPlan = new TFinGlobalOutPlanFamily(m_manager.GetFamilyManager());
        // The map decides which folders and formula families are accepted, and it is walked by
        // ascending family number whatever the order of this list.
        m_families = {{kFinInputCatalogueNo, input}, {kFinOutFactCatalogueNo, outFact}, {kFinOutPlanCatalogueNo, outPlan}};

        const QDir catalogue(m_folder);
        // GroupFiles opens folders by family number alone, so a misnamed folder would be skipped
        // silently without this check.
        for (const QString &name : catalogue.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            bool ok = false;
            const int number = name.toInt(&ok);
            if (!ok || !m_families.count(qint16(number)))
                throw SourceError(u"%1: no catalogue family is built from this folder"_s.arg(catalogue.filePath(name)));
        }
        for (const auto &[number, family] : m_families) {
            for (const auto &[group, file] : GroupFiles(number)) {
                // The header must equal the six single-column names exactly. Lines read that way
                // never enter m_input, which later sends their formulas to ApplyMonoFormula.
                if (number == kFinInputCatalogueNo && HeaderOf(file) == kMonoColumns)
                    ReadMonoGroup(family, file, group);
                else if (number == kFinInputCatalogueNo)
                    ReadInputGroup(file, group);
                else
                    ReadOutputGroup(family, file, group);
            }
        }
        ReadFormulas();
    }

private:
    TFinCalendar &Calendar() { return *m_manager.FinCalendar(); }

    void ReadCalendar()
    {
        const TsvSource src = ReadTsv(m_folder + u"/calendar.tsv"_s, kCalendarColumns);
        if (src.Rows.empty())
            throw SourceError(u"%1: the calendar holds no date"_s.arg(src.FileName));
        TDateTime previous = 0;
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            const TDateTime date = ParseDate(src, i, 0);
            // The first row has nothing to be compared with. Equal dates are refused as well, so
            // each date has one edition index.
            if (i > 0 && !(date > previous))
                src.Fail(i, u"the dates must ascend"_s);
            // The second argument is the row's place counted from 1, while edition indexes count
            // from 0.
            Calendar().AddDate(date, qint32(i + 1));
            previous = date;
        }
    }

    TDateTime ParseDate(const TsvSource &Src, std::size_t Row, int Column)
    {
        // QDate also rejects days that do not exist, such as 31.02.2011.
        const QDate d = QDate::fromString(Src.Rows[Row][Column], u"dd.MM.yyyy"_s);
        if (!d.isValid())
            Src.Fail(Row, u"%1 must be a date dd.mm.yyyy, not \"%2\""_s.arg(Src.Columns[Column], Src.Rows[Row][Column]));
        return EncodeDate(d.year(), d.month(), d.day());
    }

    // The edition index of a date of the calendar.
    int Edition(const TsvSource &Src, std::size_t Row, int Column)
    {
        const TDateTime date = ParseDate(Src, Row, Column);
        const int index = Calendar().IndexOfDate(date);
        // The date found is compared again, so a date lying between two editions is refused
        // instead of being taken for a neighbour.
        if (index < 0 || Calendar().GetDate(index) != date)
            Src.Fail(Row, u"%1 %2 is no edition of the calendar"_s.arg(Src.Columns[Column], Src.Rows[Row][Column]));
        return index;
    }

    // Pairs of group number and path in ascending group order; a family without a folder simply
    // has no groups.
    std::vector<std::pair<qint16, QString>> GroupFiles(qint16 Family)
    {
        const QDir dir(m_folder + u'/' + QString::number(Family));
        std::vector<std::pair<qint16, QString>> files;
        if (!dir.exists())
            return files;
        // At most five digits keep toInt from overflowing; 99999 still matches and is then refused
        // by the kMaxInt16 test.
        static const QRegularExpression pattern(u"^group-(\\d{1,5})\\.tsv$"_s);
        // Subfolders are listed too, so that a stray one is reported and not passed over.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const auto match = pattern.match(name);
            const int group = match.hasMatch() ? match.captured(1).toInt() : -1;
            if (group < 0 || group > kMaxInt16)
                throw SourceError(u"%1: a source of this folder is named group-<number>.tsv"_s.arg(dir.filePath(name)));
            files.emplace_back(qint16(group), dir.filePath(name));
        }
        // The listing is by name, which puts group-10 before group-9; sorting the pairs orders
        // them by number.
        std::sort(files.begin(), files.end());
        // Different names can give one number, as group-7 and group-007 do. After the sort such
        // files are neighbours, so comparing adjacent entries finds them.
        for (std::size_t i = 1; i < files.size(); ++i)
            if (files[i].first == files[i - 1].first)
                throw SourceError(u"%1: group %2 has another source, %3"_s.arg(files[i].second).arg(files[i].first).arg(files[i - 1].second));
        return files;
    }

    // A file that cannot be opened gives an empty list, which equals no header, so in the input
    // family it goes on to ReadInputGroup.
    static QStringList HeaderOf(const QString &File)
    {
        QFile file(File);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString line = QString::fromUtf8(file.readLine());
        // Both line endings are cut; a carriage return left on the last name would make the
        // comparison with kMonoColumns fail.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        return line.split(u'\t');
    }

    TFinFlags Flags(const TsvSource &Src, std::size_t Row, int Column)
    {
        const QString &letters = Src.Rows[Row][Column];
        // Each letter is converted alone, because an unknown one shows only as an empty result and
        // would be hidden by known letters beside it.
        for (QChar letter : letters) {
            TFinFlags one;
            StrToFinFlagsSet(QString(letter), one);
            if (one.IsEmpty())
                Src.Fail(Row, u"unknown flag letter '%1'"_s.arg(letter));
        }
        TFinFlags flags;
        StrToFinFlagsSet(letters, flags);
        return flags;
    }

    // A line may have several rows, each for its own range of editions: the first creates the
    // item, the later ones only add to it.
    void ReadInputGroup(const QString &File, qint16 Group)
    {
        const TsvSource src = ReadTsv(File, kInputColumns);
        auto *family = m_families.at(kFinInputCatalogueNo);
        const int last = Calendar().Range() - 1;
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            const QStringList &r = src.Rows[i];
            // Idents run from 1, since 0 in the parent column means no parent.
            const qint16 ident = qint16(src.Integer(i, 0, 1, 20000, -1));
            if (r[0].isEmpty())
                src.Fail(i, u"ident is empty"_s);
            const qint16 parent = qint16(src.Integer(i, 1, 0, kMaxInt16));
            const int from = Edition(src, i, 2);
            // An empty end means the newest edition: with five dates in the calendar, a row from
            // index 1 without an end covers 1 to 4.
            const int to = r[3].isEmpty() ? last : Edition(src, i, 3);
            if (to < from)
                src.Fail(i, u"the range ends before it begins"_s);
            const QString name = r[4];
            if (name.trimmed().isEmpty())
                src.Fail(i, u"name is empty"_s);
            const qint32 code = qint32(src.Integer(i, 5, 0, kMaxInt32));
            const TFinFlags flags = Flags(src, i, 6);
            const qint16 level = qint16(src.Integer(i, 7, 0, kMaxInt16));
            const qint32 order = qint32(src.Integer(i, 8, 0, kMaxInt32));
            const qint16 help = qint16(src.Integer(i, 9, 0, kMaxInt16));

            // The lookup itself adds the entry, so a null Item marks the first row of this line.
            InputLine &line = m_input[{Group, ident}];
            if (!line.Item) {
                line.Item = new TFinGlobalInpItem(family);
                line.Item->SetGroupNo(Group);
                line.Item->SetIdentNo(ident);
                // A parent is in the line's own group; a top line gets 0 for both group and ident.
                line.Item->SetParentGroupNo(parent ? Group : 0);
                line.Item->SetParentIdentNo(parent);
                line.Parent = parent;
                line.ParentWhere = src.Where(i);
            } else if (line.Parent != parent) {
                src.Fail(i, u"line %1_%2 has the parent %3 at %4"_s.arg(Group).arg(ident).arg(line.Parent).arg(line.ParentWhere));
            }
            // Both ends are inclusive: 0 to 2 and 2 to 4 clash at 2, while 0 to 2 and 3 to 4 pass.
            // The larger of the two starts is the first shared edition, which the message names.
            for (const auto &[a, b] : line.Ranges)
                if (from <= b && a <= to)
                    src.Fail(i, u"duplicate key: line %1_%2 already has a row for %3"_s.arg(Group).arg(ident)
                                    .arg(DateText(Calendar().GetDate(std::max(a, from)))));
            line.Ranges.emplace_back(from, to);
            // Rows need not come in edition order, so the maximum is kept and not the last value
            // read.
            line.LastEdition = std::max(line.LastEdition, to);

            TFinGlobalInpItem *item = line.Item;
            // ApplyInputFormula takes an empty name to mean that the line is absent, so a gap
            // between two ranges must stay unnamed.
            for (int e = from; e <= to; ++e)
                item->XSetName(e, name);
            item->XSetCode(from, code);
            item->XSetFlags(from, flags);
            item->XSetLevel(from, level);
            item->XSetOrder(from, order);
            item->XSetHelpCtx(from, help);
        }
    }

    // A line of one description from the first columns of its row: ident,
    // parent ident and name.
    template <class TLine>
    TLine *NewMonoLine(TFamily *Family, const TsvSource &Src, std::size_t Row, qint16 Group)
    {
        const QStringList &r = Src.Rows[Row];
        if (r[0].isEmpty())
            Src.Fail(Row, u"ident is empty"_s);
        const qint16 ident = qint16(Src.Integer(Row, 0, 1, kMaxInt16));
        // The search must come before the new item is made, or it could find that item itself.
        if (Family->FindItemWord(Group, ident))
            Src.Fail(Row, u"duplicate key: line %1_%2 is given twice"_s.arg(Group).arg(ident));
        if (r[2].trimmed().isEmpty())
            Src.Fail(Row, u"name is empty"_s);
        auto *item = new TLine(Family);
        item->SetGroupNo(Group);
        item->SetIdentNo(ident);
        const qint16 parent = qint16(Src.Integer(Row, 1, 0, kMaxInt16));
        item->SetParentGroupNo(parent ? Group : 0);
        item->SetParentIdentNo(parent);
        item->XSetName(r[2]);
        return item;
    }

    void ReadMonoGroup(TFamily *Family, const QString &File, qint16 Group)
    {
        const TsvSource src = ReadTsv(File, kMonoColumns);
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            auto *item = NewMonoLine<TFinGlobalInMonoItem>(Family, src, i, Group);
            item->XSetFlags(Flags(src, i, 3));
            item->XSetLevel(qint16(src.Integer(i, 4, 0, kMaxInt16)));
            item->DoSetHelpContext(int(src.Integer(i, 5, 0, kMaxInt16)));
        }
    }

    void ReadOutputGroup(TFamily *Family, const QString &File, qint16 Group)
    {
        const TsvSource src = ReadTsv(File, kOutputColumns);
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            auto *item = NewMonoLine<TFinGlobalOutItem>(Family, src, i, Group);
            item->SetEnglishName(src.Rows[i][3]);
            item->XSetFlags(Flags(src, i, 4));
            item->XSetLevel(qint16(src.Integer(i, 5, 0, kMaxInt16)));
            item->XSetOrder(qint32(src.Integer(i, 6, 0, kMaxInt32)));
            item->DoSetHelpContext(int(src.Integer(i, 7, 0, kMaxInt16)));
            // The range starts at -1, which is also the fallback, so 0 remains usable as a unit
            // code.
            item->SetUnitCode(int(src.Integer(i, 8, -1, kMaxInt16, -1)));
        }
    }

    // Works in two passes: the first checks every row against the lines and the other rows, the
    // second writes the formulas.
    void ReadFormulas()
    {
        const QString file = m_folder + u"/formulas.tsv"_s;
        // The formula source is optional; without it the lines stay as read.
        if (!QFileInfo::exists(file))
            return;
        const TsvSource src = ReadTsv(file, kFormulaColumns);
        std::vector<FormulaRow> rows;
        for (std::size_t i = 0; i < src.Rows.size(); ++i) {
            const QStringList &r = src.Rows[i];
            FormulaRow f{i, qint16(src.Integer(i, 0, 0, kMaxInt16)), qint16(src.Integer(i, 1, 0, kMaxInt16)),
                         qint16(src.Integer(i, 2, 0, kMaxInt16)), Edition(src, i, 3), 0,
                         int(src.Integer(i, 5, 0, kMaxInt16)), r[6]};
            if (r[4] == u"calc"_s)
                f.Use = 0;
            else if (r[4] == u"check"_s)
                f.Use = 1;
            else
                src.Fail(i, u"use must be calc or check, not \"%1\""_s.arg(r[4]));
            // Must come before the lookup with at(), which would throw an exception other than
            // SourceError for an unknown family.
            if (!m_families.count(f.Family))
                src.Fail(i, u"family %1 is no catalogue family"_s.arg(f.Family));
            if (!m_families.at(f.Family)->FindItemWord(f.Group, f.Ident))
                src.Fail(i, u"family %1 has no line %2_%3"_s.arg(f.Family).arg(f.Group).arg(f.Ident));
            // Kind and arguments are not part of the key, so a line may have one calculation and
            // one check from the same edition, but not two of either.
            for (const FormulaRow &other : rows)
                if (std::tie(other.Family, other.Group, other.Ident, other.From, other.Use) ==
                    std::tie(f.Family, f.Group, f.Ident, f.From, f.Use))
                    src.Fail(i, u"duplicate key: the %1 of line %2_%3 from %4 is given at %5"_s.arg(r[4]).arg(f.Group)
                                    .arg(f.Ident).arg(r[3]).arg(src.Where(other.Row)));
            rows.push_back(f);
        }
        for (const FormulaRow &f : rows) {
            // The family is tested as well, because an output line may have the same group and
            // ident as an input line.
            if (m_input.count({f.Group, f.Ident}) && f.Family == kFinInputCatalogueNo)
                ApplyInputFormula(src, f, rows);
            else
                ApplyMonoFormula(src, f);
        }
    }

    // The editions an input line's formula row is written into: from its
    // edition up to the next row of the same use, or the line's last edition.
    void ApplyInputFormula(const TsvSource &Src, const FormulaRow &F, const std::vector<FormulaRow> &Rows)
    {
        const InputLine &line = m_input.at({F.Group, F.Ident});
        int to = line.LastEdition;
        // The nearest later start wins, whatever the row order. With a last edition of 9 and
        // calculations from 2 and 6, the first is written to 2 through 5 and the second to 6
        // through 9; a check from 4 shortens neither.
        for (const FormulaRow &other : Rows)
            if (other.Family == F.Family && other.Group == F.Group && other.Ident == F.Ident && other.Use == F.Use &&
                other.From > F.From)
                to = std::min(to, other.From - 1);
        const std::unique_ptr<TItemIdentsList> args = Arguments(Src, F);
        // A formula that starts after the line's last edition writes nothing.
        for (int e = F.From; e <= to; ++e) {
            // An edition where the line does not exist keeps the list unchecked.
            if (line.Item->XGetName(e).isEmpty())
                continue;
            for (int k = 0; k < args->Count(); ++k) {
                const TItemIdents &a = *args->Items(k);
                // The cast gives null for an argument outside the catalogue or of another class;
                // only input lines with editions are tested for a name at this edition.
                auto *target = dynamic_cast<TFinGlobalInpItem *>(ArgumentLine(Src, F, a));
                if (target && target->XGetName(e).isEmpty())
                    Src.Fail(F.Row, u"argument %1_%2 names no line at %3"_s.arg(a.GroupNo).arg(a.IdentNo)
                                        .arg(DateText(Calendar().GetDate(e))));
            }
            // The argument text is stored as given; the parsed list serves only the checks above.
            line.Item->SetFormula(Calendar().GetDate(e), F.Use, F.Arguments, F.Kind, QString(), QString());
        }
    }

    // Lines of one description (output and single-column lines) read their
    // formulas in force.
    void ApplyMonoFormula(const TsvSource &Src, const FormulaRow &F)
    {
        auto *line = dynamic_cast<TFinGlobalBaseItem *>(m_families.at(F.Family)->FindItemWord(F.Group, F.Ident));
        // ReadFormulas has already found the line, so this guards its class.
        KVOR_ASSERT(line != nullptr, "BuildGlobalInfo");
        // Kind 58 carries the line's constant value instead of arguments.
        if (F.Kind != 58) {
            const std::unique_ptr<TItemIdentsList> args = Arguments(Src, F);
            // The result is not needed; the call is made for the fault it raises when an argument
            // names no line.
            for (int k = 0; k < args->Count(); ++k)
                ArgumentLine(Src, F, *args->Items(k));
        }
        line->SetFormula(Calendar().GetDate(F.From), F.Use, F.Arguments, F.Kind, QString(), QString());
    }

    // Turns a parse exception into a fault that names the source row. Fail must not return from
    // the handler, because args would still be null in the loop below.
    std::unique_ptr<TItemIdentsList> Arguments(const TsvSource &Src, const FormulaRow &F)
    {
        std::unique_ptr<TItemIdentsList> args;
        try {
            args = MakeSubItemsList(F.Arguments);
        } catch (const Exception &) {
            Src.Fail(F.Row, u"the arguments \"%1\" do not read"_s.arg(F.Arguments));
        }
        for (int k = 0; k < args->Count(); ++k)
            if (args->Items(k)->IsFixedValue)
                Src.Fail(F.Row, u"constant argument in \"%1\": a constant is an output line of kind 58"_s.arg(F.Arguments));
        return args;
    }

    // The catalogue line an argument names; null for arguments in the
    // variant's own families, which no catalogue holds.
    TKvorItem *ArgumentLine(const TsvSource &Src, const FormulaRow &F, const TItemIdents &A)
    {
        // A family number of -1 means that the argument names none, so the line's own family is
        // tried first. If that family lacks the group and the input catalogue has it, the argument
        // is looked up there.
        qint16 family = A.FamilyNo == -1 ? F.Family : qint16(A.FamilyNo);
        // A calculated statement names the entered statements by group alone
        // (the variant finds the family of the group), so that the line
        // follows the changes of the lines it reads.
        if (A.FamilyNo == -1 && family != kFinInputCatalogueNo && !HasGroup(family, qint16(A.GroupNo)) &&
            HasGroup(kFinInputCatalogueNo, qint16(A.GroupNo)))
            family = kFinInputCatalogueNo;
        if (!m_families.count(family))
            return nullptr;
        TKvorItem *line = m_families.at(family)->FindItemWord(qint16(A.GroupNo), qint16(A.IdentNo));
        if (!line)
            Src.Fail(F.Row, u"argument %1_%2 names no line of family %3"_s.arg(A.GroupNo).arg(A.IdentNo).arg(family));
        return line;
    }

    // Scans the whole family on each call; Family must be a key of m_families.
    bool HasGroup(qint16 Family, qint16 Group)
    {
        TFamily *family = m_families.at(Family);
        for (int k = 0; k < family->GetCount(); ++k)
            if (TKvorItem *line = dynamic_cast<TKvorItem *>(family->GetItems(k)); line && line->GetGroupNo() == Group)
                return true;
        return false;
    }

    // The catalogue subfolder, not the sources folder passed in.
    QString m_folder;
    TProjectManager &m_manager;
    std::map<qint16, TFamily *> m_families;
    // Input lines with editions, by group and ident; single-column lines are absent.
    std::map<std::pair<qint16, qint16>, InputLine> m_input;
};

} // namespace

// The catalogues come first. Each later list is skipped when its source is absent;
// BuildMirroredLists makes that test itself, file by file.
void BuildGlobalInfo(const QString &SourcesFolder, TProjectManager &Manager)
{
    GlobalInfoBuilder(SourcesFolder, Manager).Run();
    // The fact variants make their cash-flow statement from this list.
    if (QFileInfo::exists(SourcesFolder + u"/cashflow.tsv"_s))
        BuildCashFlowLines(SourcesFolder, Manager);
    // The budget settlements make their rows from this catalogue.
    if (QFileInfo::exists(SourcesFolder + u"/budget.tsv"_s))
        BuildBudgetRows(SourcesFolder, Manager);
    // The plans' taxes sections take their standard rows from this list.
    if (QFileInfo::exists(SourcesFolder + u"/taxes.tsv"_s))
        BuildGlobalTaxList(SourcesFolder, Manager);
    // The plan sections that mirror a global list take their rows from these.
    BuildMirroredLists(SourcesFolder, Manager);
    // The plans' other cash flows and opening debts mirror these lists.
    if (QFileInfo::exists(SourcesFolder + u"/openingdebts.tsv"_s))
        BuildOperationLists(SourcesFolder, Manager);
}
