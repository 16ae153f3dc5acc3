// The exchange-file import from the header checks to the variant shown or
// closed, on authored files over the shipped templates.

#include "exchange/ImportFedCommands.h"
#include "exchange/ImportStatements.h"

#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "core/PrivateMessages.h"
#include "shell/ShippedTemplateFixtures.h"
#include "reported/FactFlowFamilies.h"
#include "reported/FactFlowItems.h"
#include "statements/FinLocalFamilies.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The header of a file of version V with the given activity code and periods.
QString Header(const QString &Version = u"2.2"_s, const QString &Money = u"ТЫС. РУБ."_s, const QString &Kind = u"1"_s)
{
    return u"[Версия]\n%1\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678;10.11\n%2\n%3\n"_s.arg(Version, Money,
                                                                                                     Kind);
}

// Both dates are inclusive, the first and the last day of the period. The import itself works with
// the day after the last one, so a period ending 31.12.2010 is looked up below as 1 January 2011.
QString Period(const QString &From, const QString &To)
{
    return u"[Период]\n%1\n%2\n"_s.arg(From, To);
}

// Runs the header check alone on a text in memory, without a file, a manager or dialogs. The
// result is the refusal text; an empty string means the header was accepted, which is why the
// tests compare with QString(). P is dropped here, so a test of the values read has to make its
// own file, context and record.
QString HeaderOnly(const QString &Text)
{
    TFEDFile f;
    f.SetText(Text);
    TFEDImportContext ctx{f, Currency(), QString()};
    TProjectCreateStruct P;
    return ReadFEDHeader(ctx, P);
}

// Drives the whole import from a file on disk with the two dialogs replaced by lambdas. The
// answers are set through NameAnswer and ProtocolAnswer before Import is called, and what the
// import did is read afterwards from Asked, Protocol, Status and Messages. These records add up or
// linger over several imports in one test unless the test resets them; only the file itself is
// written anew each time.
class FEDImport : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so that the services and the
        // message event are hung on and taken off while it is in place.
        ShippedTemplates::SetUp();
        // The count is raised and the name set whatever the answer is, so Asked tells whether the
        // import got as far as the name dialog, also when the dialog is then cancelled.
        Dialogs.AskImportVariantName = [this](TProjectManager *, TProjectCreateStruct &P) {
            ++Asked;
            P.PrjPrjName.Set(u"Импорт"_s);
            return NameAnswer;
        };
        // Protocol keeps the list of the last call only. An import that does not show the dialog
        // leaves the list of an earlier one standing, so a test that imports twice has to clear it
        // in between.
        Dialogs.ShowImportErrors = [this](const QStringList &Messages) {
            Protocol = Messages;
            return ProtocolAnswer;
        };
        // The import is given the address of a member of this fixture. The former services are
        // kept so that TearDown can put them back before Dialogs goes.
        m_previous = SetFEDImportServices(&Dialogs);
        // An empty text of type mtInformation is written down as "cleared", which tells the wiping
        // of the status line apart from an empty text of another type. Other texts are kept as
        // they come, so a stray message would show up in the comparisons of Status.
        Manager.SetOnMessageEvent([this](TKvorObject *, const QString &Text, TMsgDlgType Type) {
            Status << (Text.isEmpty() && Type == mtInformation ? u"cleared"_s : Text);
        });
    }
    void TearDown() override
    {
        // The handler captures this and writes to Status, so it is taken off before the fixture is
        // dismantled; a message sent during the base TearDown must not reach it.
        Manager.SetOnMessageEvent(nullptr);
        SetFEDImportServices(m_previous);
        ShippedTemplates::TearDown();
    }

    // The file Import writes.
    QString FileName() const { return m_dir.filePath(u"import.fed"_s); }

    // Writes Text as an exchange file and imports it, returning what the import returns. The same
    // name is used each time and the old contents are truncated, so a test may call this
    // repeatedly. The variants of earlier calls stay open in the manager unless the test closes
    // them.
    bool Import(const QString &Text)
    {
        const QString name = FileName();
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The tests write plain line feeds, and the file gets CR LF ends and the Cp1251 encoding.
        // The copy is needed because replace changes the string in place and Text is const.
        f.write(Cp1251::Encode(QString(Text).replace(u"\n"_s, u"\r\n"_s)));
        // Closing flushes the buffered text; the import opens the file by name and would otherwise
        // find it short.
        f.close();
        return ImportFEDFileNamed(&Manager, name);
    }

    // The variant made last stands at the end of the manager's list. Null means that no variant is
    // open; after a failed import with an older variant still open, this gives the older one.
    TProject *Imported() { return Manager.GetCount() > 0 ? Manager.GetProjects(Manager.GetCount() - 1) : nullptr; }

    // The texts of the messages since the last Messages.Clear(), in their order. Comparing the
    // whole list also proves that no further message came.
    QStringList ErrorTexts()
    {
        QStringList texts;
        for (const auto &m : Messages.Messages())
            texts << m.Text;
        return texts;
    }

    // The first input line of a statement family at period D that has a code
    // and (WithChild) a child line or (else) none.
    static TFinLocalInpItem *LineWithCode(TFamily *Family, qint16 Group, int D, bool WithChild = false)
    {
        // Name and code are asked for period D because a line may show another code, or none,
        // under the forms of another period. Codes 465 and 475 are passed over: the balance test
        // writes a record of 465 itself and expects its figures without their minus sign, so
        // neither may turn up as the ordinary line.
        for (int k = 0; k < Family->GetCount(); ++k) {
            auto *line = dynamic_cast<TFinLocalInpItem *>(Family->GetItems(k));
            if (line && line->GetGroupNo() == Group && !line->XGet_Name(D).isEmpty() && line->XGetCode(D) > 0 &&
                line->XGetCode(D) != 465 && line->XGetCode(D) != 475 && (line->GetChildrenCount() > 0) == WithChild)
                return line;
        }
        return nullptr;
    }

    // A line of the cash-flow section of the variant imported last.
    TKvorObject *ImportedFlowLine(qint16 Group, qint16 Ident)
    {
        // The dynamic_cast passes a null on, so a variant that is missing or has no family 8 gives
        // null here rather than a crash, and the caller's ASSERT_NE reports it.
        auto *flow = Imported() ? dynamic_cast<TFamily *>(Imported()->SearchObject(8, 0, 0)) : nullptr;
        return flow ? flow->SearchObject(0, Group, Ident) : nullptr;
    }

    static Currency Value(TKvorObject *Item, int D, int J)
    {
        // D is the index of the period and J the column. A figure that was not stored compares
        // equal to Currency(), which is how the tests below state that a column stayed at zero.
        Currency v;
        Item->GetData(v, D, J);
        return v;
    }

    // The import holds a pointer to this object between SetUp and TearDown, so a test may replace
    // one of its lambdas in between and the next import uses the new one.
    TFEDImportServices Dialogs;
    bool NameAnswer = true;
    bool ProtocolAnswer = true;
    int Asked = 0;
    QStringList Protocol;
    // What the manager's message event said, in order.
    QStringList Status;

private:
    TFEDImportServices *m_previous = nullptr;
    // The directory and the file in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

// The version is checked for both ends of the range: 2.2 passes while 2.3 and 0 are refused. "2,0"
// passes as well, so a decimal comma is taken like a point.
TEST(FEDHeader, VersionsAndMoney)
{
    const QString periods = Period(u"01.01.2010"_s, u"31.12.2010"_s);
    const QString version = u"Версия файла, указанная в разделе \"Версия\", не поддерживается данной версией программы!"_s;
    EXPECT_EQ(HeaderOnly(Header(u"2.2"_s) + periods), QString());
    EXPECT_EQ(HeaderOnly(Header(u"2.3"_s) + periods), version);
    EXPECT_EQ(HeaderOnly(Header(u"0"_s) + periods), version);
    EXPECT_EQ(HeaderOnly(Header(u"2,0"_s) + periods), QString());
    EXPECT_EQ(HeaderOnly(u"[Период]\n1\n"_s), u"Раздел \"Версия\" пуст или не найден!"_s);
    EXPECT_EQ(HeaderOnly(Header(u"2.2"_s, u"фунт"_s) + periods), u"Неизвестная валюта в разделе \"Предприятие\"!"_s);

    // The currency line is a scale word and a currency word. The scale comes out twice, as a
    // factor and as its power of ten: thousands give 1000 and 3, no scale word gives 1 and 0.
    // Upper and lower case are both read, and the scale word may stand without its dot. "фунт"
    // alone is refused above, while "фунт ст." is known.
    const struct {
        QString Money;
        qint32 Currency;
        double Scale;
        qint32 ScaleId;
    } money[] = {
        {u"млн. долл."_s, 840, 1000000, 6}, {u"руб."_s, 810, 1, 0}, {u"евро"_s, 978, 1, 0},
        {u"ТЫС. РУБ."_s, 810, 1000, 3},     {u"млрд фунт ст."_s, 826, 1000000000, 9},
    };
    for (const auto &m : money) {
        TFEDFile f;
        f.SetText(Header(u"2.2"_s, m.Money) + periods);
        TFEDImportContext ctx{f, Currency(), QString()};
        TProjectCreateStruct P;
        ASSERT_EQ(ReadFEDHeader(ctx, P), QString()) << m.Money.toStdString();
        EXPECT_EQ(qint32(P.PrjCurrencyCode), m.Currency);
        EXPECT_EQ(double(P.PrjScaleValue), m.Scale);
        EXPECT_EQ(qint32(P.PrjScaleID), m.ScaleId);
        // The third field of the line of numbers is the OKVED code in a file of version 2.2. In
        // the file of version 1.5 further down, the same field goes to PrjOKONX instead.
        EXPECT_EQ(P.PrjOKVEDCode.Get(), u"10.11"_s);
        EXPECT_EQ(P.PrjINN.Get(), u"7701234567"_s);
    }
}

// Two refusals are told apart: "abc" and 9 are no valid codes, while 5, 6 and 101 are answered
// with a message about the import for that kind. Only the beginning of the second message is
// compared.
TEST(FEDHeader, KindsOfActivity)
{
    const QString periods = Period(u"01.01.2010"_s, u"31.12.2010"_s);
    EXPECT_EQ(HeaderOnly(Header(u"2.2"_s, u"руб"_s, u"abc"_s) + periods), u"Недопустимый код вида деятельности"_s);
    EXPECT_EQ(HeaderOnly(Header(u"2.2"_s, u"руб"_s, u"9"_s) + periods), u"Недопустимый код вида деятельности"_s);
    for (const QString &none : {u"5"_s, u"6"_s, u"101"_s})
        EXPECT_TRUE(HeaderOnly(Header(u"2.2"_s, u"руб"_s, none) + periods).startsWith(u"Импорт данных для вида"_s));
    // The line of the kind is left out, so the next heading follows the currency at once. At
    // version 2.0 this is a refusal; the 1.5 files below pass without the line, because there the
    // kind comes from the sector code, 71100 giving 2 and 14000 giving 1.
    EXPECT_EQ(HeaderOnly(u"[Версия]\n2.0\n[Предприятие]\nА\n1;2\nруб\n"_s + periods),
              u"Не указан код вида деятельности"_s);
    // Files before 2.0 take the kind from the economic-sector code.
    for (const auto &[okonx, kind] : {std::pair{u"71100"_s, 2}, std::pair{u"14000"_s, 1}}) {
        TFEDFile f;
        f.SetText(u"[Версия]\n1.5\n[Предприятие]\nА\n1;2;%1\nруб\n"_s.arg(okonx) + periods);
        TFEDImportContext ctx{f, Currency(), QString()};
        TProjectCreateStruct P;
        ASSERT_EQ(ReadFEDHeader(ctx, P), QString());
        EXPECT_EQ(qint32(P.PrjEntType), kind);
        EXPECT_EQ(P.PrjOKONX.Get(), okonx);
    }
}

TEST(FEDHeader, Periods)
{
    // The dates the header yields are days after a period's end. The periods 2009 and 2010 end on
    // 31.12.2009 and 31.12.2010, so Dates holds 1 January 2010 and 1 January 2011, and the
    // variant's from and to dates are the first and the last of them. ReadFEDHeader writes Dates
    // into f itself through the context, so f can be examined after the call.
    TFEDFile f;
    f.SetText(Header() + Period(u"01.01.2009"_s, u"31.12.2009"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s));
    TFEDImportContext ctx{f, Currency(), QString()};
    TProjectCreateStruct P;
    ASSERT_EQ(ReadFEDHeader(ctx, P), QString());
    EXPECT_EQ(TTimeType(P.PrjTimeType), ttYEAR);
    EXPECT_EQ(TDateTime(P.PrjFromTime), EncodeDate(2010, 1, 1));
    EXPECT_EQ(TDateTime(P.PrjToTime), EncodeDate(2011, 1, 1));
    EXPECT_EQ(f.Dates, QList<qint32>({qint32(EncodeDate(2010, 1, 1)), qint32(EncodeDate(2011, 1, 1))}));

    // February to April is three months long but does not begin where a calendar quarter does, so
    // the date is at fault and not the length. January to June begins properly, and there it is
    // the length of six months that is refused. A month followed by a quarter fails because the
    // periods of one file must share one length.
    const struct {
        QString Periods;
        QString Message;
    } refused[] = {
        {Period(u"01.02.2010"_s, u"30.04.2010"_s), u"Недопустимое значение даты в разделе \"Период\"!"_s},
        {Period(u"01.01.2010"_s, u"31.01.2010"_s) + Period(u"01.01.2010"_s, u"31.03.2010"_s),
         u"Недопустимо для разных периодов указывать разный временной интервал в разделе \"Период\"!"_s},
        {Period(u"01.01.2010"_s, u"30.06.2010"_s), u"Недопустимый временной интервал в разделе \"Период\"!"_s},
        {Period(u"01.01.2010"_s, u"x"_s), u"Неверный формат даты в разделе \"Период\"!"_s},
        {u"[Период]\n01.01.2010\n"_s, u"Раздел \"Период\" заполнен не полностью!"_s},
        {QString(), u"Не найдено ни одного заполненного раздела \"Период\"!"_s},
    };
    for (const auto &r : refused)
        EXPECT_EQ(HeaderOnly(Header() + r.Periods), r.Message) << r.Periods.toStdString();
}

// A variant holds its base period and 16380 more: a file whose periods span
// more is refused by the header check, before any variant is made, however
// few "Период" sections it has.
TEST(FEDHeader, PeriodsSpanNoMoreThanAVariantHolds)
{
    // The count runs from the earliest period to the latest, both included, with the gaps between
    // them. January 1000 to December 2364 is 1364 * 12 + 11 steps and one more for the first
    // month, 16380. For quarters, 4094 * 4 + 3 + 1 gives 16380 again, so the bound is on the
    // number of periods and not on the years.
    const struct {
        QString Periods;
        int Refused; // the periods the message counts; 0: accepted
    } spans[] = {
        // January 1000 to December 2364: 1365 years less one month, 16380 months.
        {Period(u"01.01.1000"_s, u"31.01.1000"_s) + Period(u"01.12.2364"_s, u"31.12.2364"_s), 0},
        // One month more, in either order.
        {Period(u"01.01.1000"_s, u"31.01.1000"_s) + Period(u"01.01.2365"_s, u"31.01.2365"_s), 16381},
        {Period(u"01.01.2365"_s, u"31.01.2365"_s) + Period(u"01.01.1000"_s, u"31.01.1000"_s), 16381},
        {Period(u"01.01.1000"_s, u"31.01.1000"_s) + Period(u"01.12.2999"_s, u"31.12.2999"_s), 2000 * 12},
        // Quarters: 16380 of them run 4095 years.
        {Period(u"01.01.1000"_s, u"31.03.1000"_s) + Period(u"01.10.5094"_s, u"31.12.5094"_s), 0},
        {Period(u"01.01.1000"_s, u"31.03.1000"_s) + Period(u"01.01.5095"_s, u"31.03.5095"_s), 16381},
        // Years 1000 to 2010 make 1011 periods, far below the bound.
        {Period(u"01.01.1000"_s, u"31.12.1000"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s), 0},
    };
    for (const auto &s : spans)
        EXPECT_EQ(HeaderOnly(Header() + s.Periods),
                  s.Refused ? u"Слишком много периодов в разделах \"Период\": %1 (допустимо не более 16380)!"_s.arg(s.Refused)
                            : QString())
            << s.Periods.toStdString();
}

TEST_F(FEDImport, FileOfTooManyPeriodsIsRefusedAndMakesNoVariant)
{
    // The file has only three sections, and the one in the middle adds nothing to the count, since
    // it lies inside the span of the other two.
    EXPECT_FALSE(Import(Header() + Period(u"01.01.1000"_s, u"31.01.1000"_s) + Period(u"01.01.2010"_s, u"31.01.2010"_s) +
                        Period(u"01.01.2999"_s, u"31.01.2999"_s)));
    EXPECT_EQ(Manager.GetCount(), 0);
    // Zero shows that the refusal comes before the name dialog, so the user is not asked to name a
    // variant that cannot be made.
    EXPECT_EQ(Asked, 0);
    ASSERT_EQ(Messages.Count(), 1);
    // January 1000 to January 2999: 1999 years and one month.
    EXPECT_EQ(Messages.Last().Text,
              u"Ошибка чтения файла \"%1\": Слишком много периодов в разделах \"Период\": %2 (допустимо не более 16380)!"_s
                  .arg(FileName())
                  .arg(1999 * 12 + 1));
}

// A file refused by its header is named in the message, before the refusal
// itself; nothing is asked and no variant is made.
TEST_F(FEDImport, HeaderRefusalsNameTheFile)
{
    const QString periods = Period(u"01.01.2010"_s, u"31.12.2010"_s);
    // Some neighbouring rows differ by a single missing part. A company section that ends before
    // the currency is "not complete", one that has the currency but no kind gets the message about
    // the kind, and a line of numbers with one field only has a refusal of its own.
    const struct {
        QString Text;
        QString Refusal;
    } files[] = {
        {QString(), u"Раздел \"Версия\" пуст или не найден!"_s},
        {u"[Версия]\n"_s + periods, u"Раздел \"Версия\" пуст или не найден!"_s},
        {Header(u"2.3"_s) + periods,
         u"Версия файла, указанная в разделе \"Версия\", не поддерживается данной версией программы!"_s},
        {u"[Версия]\n2.2\n[Предприятие]\nА\n1;2\n"_s + periods,
         u"Раздел \"Предприятие\" пуст, не найден или заполнен не полностью!"_s},
        {u"[Версия]\n2.2\n[Предприятие]\nА\n7701234567\nруб\n1\n"_s + periods,
         u"Некорректно заполнена строка с ИНН, ОКПО и ОКОНХ в разделе \"Предприятие\"!"_s},
        {u"[Версия]\n2.2\n[Предприятие]\nА\n1;2\nруб\n"_s + periods, u"Не указан код вида деятельности"_s},
        {Header(u"2.2"_s, u"руб"_s, u"abc"_s) + periods, u"Недопустимый код вида деятельности"_s},
        {Header(u"2.2"_s, u"фунт"_s) + periods, u"Неизвестная валюта в разделе \"Предприятие\"!"_s},
        {Header() + u"[Период]\n01.01.2010\n"_s, u"Раздел \"Период\" заполнен не полностью!"_s},
        {Header() + Period(u"01.02.2010"_s, u"30.04.2010"_s), u"Недопустимое значение даты в разделе \"Период\"!"_s},
        {Header(), u"Не найдено ни одного заполненного раздела \"Период\"!"_s},
    };
    for (const auto &f : files) {
        // Cleared for each file, so that the count of one below speaks of this file alone.
        Messages.Clear();
        EXPECT_FALSE(Import(f.Text)) << f.Refusal.toStdString();
        ASSERT_EQ(Messages.Count(), 1) << f.Refusal.toStdString();
        EXPECT_EQ(Messages.Last().Text, u"Ошибка чтения файла \"%1\": %2"_s.arg(FileName(), f.Refusal));
    }
    // Asked and the manager are not reset inside the loop, so these two checks cover the whole
    // list of files at once.
    EXPECT_EQ(Manager.GetCount(), 0);
    EXPECT_EQ(Asked, 0);
}

// A file that passes its header but fails later is named too: the variant
// made for it closes unsaved and the message says the file and the stage.
TEST_F(FEDImport, FailuresAfterTheHeaderNameTheFile)
{
    // The largest money figure is 922337203685477.5807; two of these add up
    // beyond it.
    const QString big = u"900000000000000"_s;
    const QString year = Period(u"01.01.2010"_s, u"31.12.2010"_s);
    // Both files are in plain roubles. In the default thousands a single figure would be
    // multiplied by 1000 and exceed the limit by itself, and the test is about sums:
    // 900000000000000 twice makes 1800000000000000, above the largest figure. The first sum arises
    // while the section is read, the second in the calculation after it, hence the two different
    // stages in the messages.
    const struct {
        QString Text;
        QString Failure;
    } files[] = {
        // The old form's codes 160 and 180 add up on one line.
        {Header(u"2.0"_s, u"руб"_s) + year + u"[Денежные средства]\n160;%1\n180;%1\n"_s.arg(big),
         u"Ошибка импорта раздела \"Денежные средства\": Floating point overflow"_s},
        // Each sale fits, the revenue of both does not.
        {Header(u"2.2"_s, u"руб"_s) + year +
             u"[Продукция]\n10;Хлеб\n10.11;Батон\n10.12;Сушки\n[Реализация]\n11;%1;1\n12;%1;1\n"_s.arg(big),
         u"Ошибка при расчете импортированного варианта: Floating point overflow"_s},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.Failure.toStdString());
        Messages.Clear();
        Asked = 0;
        EXPECT_FALSE(Import(f.Text));
        // One question per file proves that the header passed and the import went on; the empty
        // manager on the next line then means that the variant was closed again and not that none
        // was begun.
        EXPECT_EQ(Asked, 1);
        EXPECT_EQ(Manager.GetCount(), 0);
        EXPECT_EQ(ErrorTexts(), QStringList(u"Ошибка чтения файла \"%1\": %2"_s.arg(FileName(), f.Failure)));
    }
}

TEST_F(FEDImport, RefusedFileLeavesNoVariant)
{
    EXPECT_FALSE(Import(Header(u"2.3"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s)));
    EXPECT_EQ(Manager.GetCount(), 0);
    EXPECT_EQ(Asked, 0);
    ASSERT_EQ(Messages.Count(), 1);
    // A file that cannot be read at all gets another wording than a refused header: here the name
    // stands in the message itself, without a reason after it.
    EXPECT_FALSE(ImportFEDFileNamed(&Manager, u"/nonexistent/x.fed"_s));
    EXPECT_EQ(Messages.Last().Text, u"Ошибка чтения из файла /nonexistent/x.fed!"_s);
}

TEST_F(FEDImport, EveryEndAfterTheFileWasReadClearsTheStatusLine)
{
    EXPECT_FALSE(ImportFEDFileNamed(&Manager, u"/nonexistent/x.fed"_s));
    // Nothing is expected here because the import stopped before it had read a file. The three
    // imports that follow, one refused, one cancelled and one that succeeds, add exactly one
    // "cleared" each.
    EXPECT_TRUE(Status.isEmpty());
    EXPECT_FALSE(Import(Header(u"2.3"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s)));
    EXPECT_EQ(Status, QStringList({u"cleared"_s}));
    NameAnswer = false;
    EXPECT_FALSE(Import(Header() + Period(u"01.01.2010"_s, u"31.12.2010"_s)));
    NameAnswer = true;
    EXPECT_TRUE(Import(Header() + Period(u"01.01.2010"_s, u"31.12.2010"_s)));
    EXPECT_EQ(Status, QStringList({u"cleared"_s, u"cleared"_s, u"cleared"_s}));
}

TEST_F(FEDImport, CancelInTheNameDialogOrTheProtocolLeavesNoVariant)
{
    // The code "abc" is there to give the protocol one entry; with an empty protocol there would
    // be nothing to cancel in the second half of the test.
    const QString file = Header() + Period(u"01.01.2010"_s, u"31.12.2010"_s) + u"[Денежные средства]\nabc;1\n"_s;
    NameAnswer = false;
    EXPECT_FALSE(Import(file));
    EXPECT_EQ(Manager.GetCount(), 0);
    NameAnswer = true;
    ProtocolAnswer = false;
    EXPECT_FALSE(Import(file));
    EXPECT_EQ(Manager.GetCount(), 0);
    EXPECT_EQ(Protocol.size(), 1);
    // Cancelling is the user's own choice, so neither dialog's cancel raises an error message.
    EXPECT_EQ(Messages.Count(), 0);
}

TEST_F(FEDImport, ImportWithoutMessagesOpensTheBalanceSheet)
{
    ASSERT_TRUE(Import(Header() + Period(u"01.01.2010"_s, u"31.12.2010"_s)));
    TProject *V = Imported();
    ASSERT_NE(V, nullptr);
    EXPECT_TRUE(Protocol.isEmpty());
    // The imported variant has not been saved yet, so it must count as changed.
    EXPECT_TRUE(V->GetDirty());
    EXPECT_EQ(V->GetScaleValue(), 1000);
    EXPECT_EQ(V->GetEntType(), etPRODUCTION);
    EXPECT_EQ(V->GetPrjName(), u"Импорт"_s);
    auto *vm = ViewManagerOf(Manager, V);
    ASSERT_NE(vm, nullptr);
    const auto opened = vm->Of(VmOpenView);
    // Exactly one view is asked for; the message that opens it carries the number of the view in
    // WParam.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().WParam, 2);
}

// The test imports twice. The first file has periods only and serves to find out which balance
// lines show a code under each form; the second then holds records with those codes.
TEST_F(FEDImport, BalanceColumnsFollowTheForms)
{
    // A period of the old forms and one of the 2011 forms, in thousands.
    ASSERT_TRUE(Import(Header(u"2.2"_s, u"ТЫС. РУБ."_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                       Period(u"01.01.2011"_s, u"31.12.2011"_s)));
    TProject *V = Imported();
    auto *balance = dynamic_cast<TFamily *>(V->SearchObject(104, 0, 0));
    ASSERT_NE(balance, nullptr);
    const int d1 = V->IndexOfDate(EncodeDate(2011, 1, 1));
    const int d2 = V->IndexOfDate(EncodeDate(2012, 1, 1));
    TFinLocalInpItem *old = LineWithCode(balance, 0, d1, false);
    TFinLocalInpItem *now = LineWithCode(balance, 0, d2, false);
    ASSERT_TRUE(old && now);
    // Groups, idents and codes are copied out because closing the projects destroys the lines that
    // old and now point to. In the second variant the lines are found again by group and ident.
    const qint16 oldGroup = old->GetGroupNo(), oldIdent = old->GetIdentNo();
    const qint16 nowGroup = now->GetGroupNo(), nowIdent = now->GetIdentNo();
    const int oldCode = old->XGetCode(d1), nowCode = now->XGetCode(d2);
    Manager.CloseAllProjects(true);

    Messages.Clear();
    // Besides the ordinary line, the old period has code 465 with negative figures and code 9999.
    // Neither may leave an entry in the protocol, which is expected to be empty.
    const QString file = Header() + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                         u"[Баланс]\n%1;100;200\n465;-50;-70\n9999;1;2\n"_s.arg(oldCode) +
                         Period(u"01.01.2011"_s, u"31.12.2011"_s) + u"[Баланс]\n%1;100;200\n"_s.arg(nowCode) +
                         u"[Отчет]\n2110;1,5\n"_s;
    ASSERT_TRUE(Import(file));
    EXPECT_TRUE(Protocol.isEmpty());
    V = Imported();
    balance = dynamic_cast<TFamily *>(V->SearchObject(104, 0, 0));
    auto *lineOld = dynamic_cast<TKvorItem *>(balance->FindItem(oldGroup, oldIdent));
    auto *lineNow = dynamic_cast<TKvorItem *>(balance->FindItem(nowGroup, nowIdent));
    ASSERT_TRUE(lineOld && lineNow);
    // Column 0 is the start of the period and column 1 its end. The old form gives the end first,
    // so 100;200 in thousands is stored as 200000 and 100000; the 2011 form gives the start first,
    // and the same record is stored as 100000 and 200000.
    EXPECT_EQ(Value(lineOld, d1, 0), Currency::FromInt(200000));
    EXPECT_EQ(Value(lineOld, d1, 1), Currency::FromInt(100000));
    EXPECT_EQ(Value(lineNow, d2, 0), Currency::FromInt(100000));
    EXPECT_EQ(Value(lineNow, d2, 1), Currency::FromInt(200000));
    auto *f465 = dynamic_cast<TFinLocalInFamily *>(balance)->SearchObjectByCode(104, 0, 465, d1);
    ASSERT_NE(f465, nullptr);
    // The figures -50 and -70 change places as on other lines of the old form and lose their sign:
    // 70000 at the start and 50000 at the end.
    EXPECT_EQ(Value(f465, d1, 0), Currency::FromInt(70000));
    EXPECT_EQ(Value(f465, d1, 1), Currency::FromInt(50000));
    auto *report = dynamic_cast<TFinLocalInFamily *>(V->SearchObject(105, 0, 0));
    ASSERT_NE(report, nullptr);
    if (TKvorObject *sales = report->SearchObjectByCode(105, 1, 2110, d2)) {
        // 1,5 thousand, written with a decimal comma, becomes 1500. The record has no second
        // figure, so column 1 stays at zero.
        EXPECT_EQ(Value(sales, d2, 0), Currency::FromInt(1500));
        EXPECT_EQ(Value(sales, d2, 1), Currency());
    }
}

TEST_F(FEDImport, OldCashFlowCodesAddUpAndBadRecordsGoToTheProtocol)
{
    const QString file = Header(u"2.0"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                         u"[Денежные средства]\n160;10\n180;5\nabc;1\n20;7\n;4\n10;1;2\n"_s;
    ASSERT_TRUE(Import(file));
    TProject *V = Imported();
    auto *flow = dynamic_cast<TFamily *>(V->SearchObject(8, 0, 0));
    ASSERT_NE(flow, nullptr);
    const int d = V->IndexOfDate(EncodeDate(2011, 1, 1));
    TKvorObject *other = flow->SearchObject(0, 16, 1900);
    ASSERT_NE(other, nullptr);
    // The records 160;10 and 180;5 both belong to the line with ident 1900, and the second is
    // added to the first instead of replacing it.
    EXPECT_EQ(Value(other, d, 0), Currency::FromInt(15));
    EXPECT_EQ(Protocol, QStringList({u"Не найдена статья с кодом <abc> (строка 14)."_s,
                                     u"Не задан код статьи (строка 16)."_s,
                                     u"Строка 17 содержит недопустимое число полей"_s}));
}

// A figure that is no number stays 0 in the variant and is named in the
// protocol, which the user reads before the variant opens.
TEST_F(FEDImport, AFigureThatIsNoNumberIsNamedInTheProtocolAndStaysZero)
{
    const QString file = Header(u"2.1"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                         u"[Денежные средства]\n20;сто;50\n"_s;
    // The protocol comes before the balance sheet window of the variant.
    size_t openedBefore = 99;
    // Replaces the fixture's dialog to look at the windows at the moment the protocol is shown.
    // The starting value 99 is one the check cannot pass with, so the test also fails if the
    // dialog never comes up. The lambda refers to a local of this test and is therefore good only
    // for imports made inside it.
    Dialogs.ShowImportErrors = [&](const QStringList &Messages) {
        Protocol = Messages;
        if (auto *vm = ViewManagerOf(Manager, Imported()))
            openedBefore = vm->Of(VmOpenView).size();
        return ProtocolAnswer;
    };
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(openedBefore, 0u);
    EXPECT_EQ(Protocol, QStringList{u"Значение \"сто\" по коду <20> не является числом и принято равным нулю "
                                    u"(строка 12)."_s});
    TProject *V = Imported();
    TKvorObject *buyers = ImportedFlowLine(16, 200);
    ASSERT_NE(buyers, nullptr);
    const int d = V->IndexOfDate(EncodeDate(2011, 1, 1));
    // Only the unreadable figure becomes zero. The second figure of the same record is still
    // stored, so one bad field does not cost the whole record.
    EXPECT_EQ(Value(buyers, d, 0), Currency());
    EXPECT_EQ(Value(buyers, d, 1), Currency::FromInt(50));
    auto *vm = ViewManagerOf(Manager, V);
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->Of(VmOpenView).size(), 1u);

    // "Отмена" in the protocol: no variant is left open.
    Manager.CloseAllProjects(true);
    ProtocolAnswer = false;
    EXPECT_FALSE(Import(file));
    EXPECT_EQ(Manager.GetCount(), 0);
}

// A 2004-form record goes to the line that shows its code: 20;100;50 to the
// buyers' line; codes no line shows go to the protocol.
TEST_F(FEDImport, CashFlowOf2004FormsReadsLinesByCode)
{
    // At version 2.1 a record may have two figures, and four fields are too many. The two negative
    // codes, the first being the smallest 32-bit integer, must come back in the protocol exactly
    // as they were written.
    const QString file = Header(u"2.1"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                         u"[Денежные средства]\n20;100;50\n1;2;3;4\n-2147483648;1\n-300000000;1\n"_s;
    ASSERT_TRUE(Import(file));
    TProject *V = Imported();
    auto *flow = dynamic_cast<TFactInputFlowFamily *>(V->SearchObject(8, 0, 0));
    ASSERT_NE(flow, nullptr);
    const int d = V->IndexOfDate(EncodeDate(2011, 1, 1));
    TKvorObject *buyers = flow->SearchObject(0, 16, 200);
    ASSERT_NE(buyers, nullptr);
    EXPECT_EQ(Value(buyers, d, 0), Currency::FromInt(100));
    EXPECT_EQ(Value(buyers, d, 1), Currency::FromInt(50));
    // The import also leaves the family with automatic calculation off and with the figures marked
    // as year totals.
    EXPECT_FALSE(flow->GetIsAutoCalc());
    EXPECT_EQ(flow->GetFlowDataType(), fdtYEARTOTAL);
    EXPECT_EQ(Protocol, QStringList({u"Строка 13 содержит недопустимое число полей"_s,
                                     u"Не найдена статья с кодом <-2147483648> (строка 14)."_s,
                                     u"Не найдена статья с кодом <-300000000> (строка 15)."_s}));
}

// One record of every code of a code set, each with its own figures, and each
// read back from the line of the window that shows the code.
class FEDCashFlowCodes : public FEDImport
{
protected:
    // The lines of a layout that show a code, by code.
    static std::map<int, TCustomFactFlowItem *> CodedLines(TFamily *Flow, qint16 Group)
    {
        // Keyed by code, so the records built from this map come in ascending order. emplace keeps
        // the first line if a code occurs twice. The pointers belong to the variant's family and
        // are good only while that variant is open.
        std::map<int, TCustomFactFlowItem *> lines;
        for (int k = 0; k < Flow->GetCount(); ++k)
            if (auto *line = dynamic_cast<TCustomFactFlowItem *>(Flow->GetItems(k));
                line && line->GetGroupNo() == Group && line->Code() > 0 && !line->EcoFlagSet(efDELETED))
                lines.emplace(line->Code(), line);
        return lines;
    }
    // The cash-flow family of a variant imported from a file with periods only.
    TFamily *EmptyFlow(const QString &Version, const QString &From, const QString &To)
    {
        // The variant stays open after this call. A following Import adds another one, and
        // Imported() then gives the newer.
        if (!Import(Header(Version, u"руб"_s) + Period(From, To)))
            return nullptr;
        return dynamic_cast<TFamily *>(Imported()->SearchObject(8, 0, 0));
    }
};

TEST_F(FEDCashFlowCodes, EveryCodeOfTheFormsOf2004And2011LandsOnTheLineThatShowsIt)
{
    const struct
    {
        const char *Form;
        QString From, To;
        TDateTime End;
        // The cash-flow family holds the lines of both layouts side by side, told apart by the
        // group: 16 for the 2004 form and 35 for that of 2011.
        qint16 Group;
        std::size_t Lines;
    } forms[] = {{"2004", u"01.01.2010"_s, u"31.12.2010"_s, EncodeDate(2011, 1, 1), 16, 73},
                 {"2011", u"01.01.2011"_s, u"31.12.2011"_s, EncodeDate(2012, 1, 1), 35, 42}};
    for (const auto &form : forms) {
        SCOPED_TRACE(form.Form);
        TFamily *empty = EmptyFlow(u"2.2"_s, form.From, form.To);
        ASSERT_NE(empty, nullptr);
        const std::map<int, TCustomFactFlowItem *> shown = CodedLines(empty, form.Group);
        // The number of coded lines is pinned, so a line that loses its code is noticed here; the
        // loop further down would simply not visit it.
        EXPECT_EQ(shown.size(), form.Lines);
        QString records;
        for (const auto &[code, line] : shown)
            records += u"%1;%2;%3\n"_s.arg(code).arg(code * 10 + 1).arg(code * 10 + 2);
        // An import without complaints need not call the dialog, and a list left from the import
        // before would then be taken for this one's.
        Protocol.clear();
        ASSERT_TRUE(Import(Header(u"2.2"_s, u"руб"_s) + Period(form.From, form.To) + u"[Денежные средства]\n"_s +
                           records));
        EXPECT_TRUE(Protocol.isEmpty()) << Protocol.join(u'\n').toStdString();
        TProject *V = Imported();
        auto *flow = dynamic_cast<TFamily *>(V->SearchObject(8, 0, 0));
        ASSERT_NE(flow, nullptr);
        const int d = V->IndexOfDate(form.End);
        // Index 0 is the start of the variant, and the figures of the file's period belong to a
        // later index.
        ASSERT_GT(d, 0);
        for (const auto &[code, line] : CodedLines(flow, form.Group)) {
            // The figures are made from the code, so no two lines expect the same: code 4111 gives
            // 41111 and 41112. A figure put on a neighbouring line or in the other column is thus
            // found out.
            EXPECT_EQ(Value(line, d, 0), Currency::FromInt(code * 10 + 1)) << code;
            EXPECT_EQ(Value(line, d, 1), Currency::FromInt(code * 10 + 2)) << code;
        }
    }
}

// Lines 4112, 4113 and 4115 of the 2011 form are shown and take their figures.
TEST_F(FEDCashFlowCodes, TheReceiptsOf2011FromRentResaleAndFundingAreShownLines)
{
    TFamily *flow = EmptyFlow(u"2.2"_s, u"01.01.2011"_s, u"31.12.2011"_s);
    ASSERT_NE(flow, nullptr);
    const std::map<int, TCustomFactFlowItem *> shown = CodedLines(flow, 35);
    for (const int code : {4111, 4112, 4113, 4115, 4119})
        EXPECT_TRUE(shown.contains(code)) << code;
}

// The old form's codes go through the table; 160, 180 and 250 add up in the
// other payments (ident 1900).
TEST_F(FEDCashFlowCodes, EveryCodeOfTheOldFormLandsOnTheLineOfItsTable)
{
    // Code and the ident of the line the table names.
    const std::pair<int, int> codes[] = {
        {10, 100},   {30, 300},   {40, 2100},  {50, 500},   {60, 3701},  {70, 3800},  {80, 3610},  {85, 3601},
        {90, 2300},  {105, 1051}, {110, 1100}, {130, 1500}, {140, 1600}, {150, 1851}, {160, 1900}, {170, 1550},
        {180, 1900}, {190, 2900}, {200, 3000}, {210, 1731}, {220, 1801}, {230, 3910}, {235, 1720}, {250, 1900}};
    QString records;
    for (const auto &[code, ident] : codes)
        records += u"%1;%2\n"_s.arg(code).arg(code * 10 + 1);
    ASSERT_TRUE(Import(Header(u"2.0"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                       u"[Денежные средства]\n"_s + records));
    EXPECT_TRUE(Protocol.isEmpty()) << Protocol.join(u'\n').toStdString();
    TProject *V = Imported();
    auto *flow = dynamic_cast<TFamily *>(V->SearchObject(8, 0, 0));
    ASSERT_NE(flow, nullptr);
    const int d = V->IndexOfDate(EncodeDate(2011, 1, 1));
    // The expected figures are summed by ident, as several codes may share a line. Ident 1900 gets
    // 1601 from code 160, 1801 from 180 and 2501 from 250, together 5903; a reader that overwrote
    // the line would leave one of the three.
    std::map<int, qint64> expected;
    for (const auto &[code, ident] : codes)
        expected[ident] += code * 10 + 1;
    EXPECT_EQ(expected[1900], 1601 + 1801 + 2501);
    for (const auto &[ident, value] : expected) {
        TKvorObject *line = flow->SearchObject(0, 16, qint16(ident));
        ASSERT_NE(line, nullptr) << ident;
        EXPECT_EQ(Value(line, d, 0), Currency::FromInt(value)) << ident;
    }
}

TEST(FEDStatements, OldFlowCodeTable)
{
    // A code the table lacks is told by the result false; ident is not examined after that. Code
    // 20 belongs to the later forms and is such a case, as is 999.
    int ident = 0;
    EXPECT_TRUE(OldFlowCodeToIdent(160, ident));
    EXPECT_EQ(ident, 1900);
    EXPECT_TRUE(OldFlowCodeToIdent(235, ident));
    EXPECT_EQ(ident, 1720);
    EXPECT_FALSE(OldFlowCodeToIdent(20, ident));
    EXPECT_FALSE(OldFlowCodeToIdent(999, ident));
}

// Before the 2011 forms the file gives a balance line's end of period first;
// its first sub-line takes the values in the same order as the line.
TEST_F(FEDImport, FirstSubLineOfABalanceLineTakesTheLinesColumns)
{
    const QString header = Header(u"2.2"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
                           Period(u"01.01.2011"_s, u"31.12.2011"_s);
    // This import only supplies a variant with both periods. The sections under test are read into
    // it further down, after two of its lines have been joined.
    ASSERT_TRUE(Import(header));
    TProject *V = Imported();
    auto *balance = dynamic_cast<TFamily *>(V->SearchObject(104, 0, 0));
    ASSERT_NE(balance, nullptr);
    const int d1 = V->IndexOfDate(EncodeDate(2011, 1, 1));
    const int d2 = V->IndexOfDate(EncodeDate(2012, 1, 1));
    // A line of both forms with a sub-line of its own.
    TFinLocalInpItem *line = nullptr;
    TFinLocalInpItem *sub = nullptr;
    // The search takes the first two childless lines that show a code under both forms; the first
    // becomes the line and the second its sub-line. It stops as soon as both are found.
    for (int k = 0; k < balance->GetCount() && !sub; ++k) {
        auto *l = dynamic_cast<TFinLocalInpItem *>(balance->GetItems(k));
        if (!l || l->GetGroupNo() != 0 || l->GetChildrenCount() > 0 || l->XGetCode(d1) <= 0 ||
            l->XGetCode(d2) <= 0 || l->XGetCode(d1) == 465 || l->XGetCode(d1) == 475)
            continue;
        if (!line)
            line = l;
        else
            sub = l;
    }
    ASSERT_TRUE(line && sub);
    // The pair is made by hand, and the check after it makes sure that sub is really child 0,
    // since the rule under test concerns the first sub-line only.
    sub->SetParent(line);
    ASSERT_EQ(line->GetChildren(0), sub);

    TFEDFile f;
    // The text is read directly and not through Import, which would make a new variant without the
    // joined pair. Its periods have to be those of V, because the figures are stored under V's
    // dates.
    f.SetText(Header(u"2.2"_s, u"руб"_s) + Period(u"01.01.2010"_s, u"31.12.2010"_s) +
              u"[Баланс]\n%1;100;200\n"_s.arg(line->XGetCode(d1)) + Period(u"01.01.2011"_s, u"31.12.2011"_s) +
              u"[Баланс]\n%1;300;400\n"_s.arg(line->XGetCode(d2)));
    TFEDImportContext ctx{f, Currency(), QString()};
    TProjectCreateStruct P;
    // The header must be read before the sections: it fills f.Dates, by which the records of a
    // section are given to their period.
    ASSERT_EQ(ReadFEDHeader(ctx, P), QString());
    ASSERT_TRUE(ImportStatementSections(V, ctx));
    // No record names the code of sub, so its figures can only have come from the line above it.
    // The order is turned in the old period, 100;200 giving 200 and 100, and kept in the new one,
    // for the line and the sub-line alike.
    for (TFinLocalInpItem *l : {line, sub}) {
        EXPECT_EQ(Value(l, d1, 0), Currency::FromInt(200));
        EXPECT_EQ(Value(l, d1, 1), Currency::FromInt(100));
        EXPECT_EQ(Value(l, d2, 0), Currency::FromInt(300));
        EXPECT_EQ(Value(l, d2, 1), Currency::FromInt(400));
    }
}
