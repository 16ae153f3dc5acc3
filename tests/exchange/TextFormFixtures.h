/*
 * Feeds the text forms with a small yearly variant and reads back the file they write. AddRow
 * records a row for the export and, for a numbered row, also creates the statement line behind it,
 * so that a form can ask the line for its sign mode. Prepare then hands the variant, the date, a
 * fixed clock and the record to the manager, and must come after the rows and before ExportToText.
 * Bytes, Text and Lines read the finished file, each building on the one before.
 */
#pragma once
// A small variant with an enterprise card and a statement whose rows reach
// the text forms through an export record, without any window:
//
//   TextFormFixture f;                     // yearly variant from 1 January 2003
//   f.AddRow(u"Нематериальные активы", 110, 1500, 2500);
//   TTextFormExportManager m(f.File());
//   f.Prepare(m);                          // variant, record, rows
//   m.ExportToText();
//   f.Text();                              // the file decoded, lines joined by "\n"

#include "common/FakeProject.h"
#include "core/Cp1251.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "exchange/TextImpex.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// A statement line whose values are expenses (sign mode 2) or incomes (1).
class TextFormLine : public FakeItem
{
public:
    TextFormLine(TKvorHostObject *AOwner, qint16 Group, qint16 Ident, bool Expense)
        : FakeItem(AOwner, Group, Ident), m_expense(Expense)
    {
    }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        // Only the sign mode is answered here; other codes go to the base class, so the line
        // otherwise behaves like a plain FakeItem.
        if (Code != 191)
            return FakeItem::GetInfo(Dst, Code, I, J);
        Dst.StoreInteger(m_expense ? 2 : 1, "TextFormLine.GetInfo(191)");
        return Code;
    }

private:
    bool m_expense;
};

// A variant with the requisites of its enterprise card.
class TextFormProject : public FakeProject
{
public:
    TextFormProject()
    {
        EntName = QStringLiteral("ООО \"Ромашка\"");
        CodeINN = QStringLiteral("7701234567");
        CodeOKPO = QStringLiteral("12345678");
        TimeType = ttYEAR;
        Range = 3;
        FromTime = EncodeDate(2003, 1, 1);
        ScaleValue = 1000;
    }
    // These fields are public so that a test can change a requisite; do it before the export, as
    // the overrides below return their current values.
    quint16 Kfs = 16;
    quint16 Opf = 65;
    // The blanks on both sides are part of the value and reach the form as they stand.
    QString Okved = QStringLiteral(" 01.11 ");
    QString Activity = QStringLiteral("01.11 Выращивание зерновых культур");
    QString Address = QStringLiteral("г. Москва, ул. Ленина, д. 1");
    QString Head = QStringLiteral("Иванов И.И.");
    QString Accountant = QStringLiteral("П.П. Петрова");

    quint16 GetCodeKFS() override { return Kfs; }
    quint16 GetCodeOPF() override { return Opf; }
    QString GetOKVEDCode() override { return Okved; }
    QString DoGetScaledCurrencyName() override { return QStringLiteral("тыс. руб."); }
    bool DoGetCurrencyIsRouble() override { return true; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        // The text goes into the caller's string through Dst, and returning the code reports the
        // question as answered. Index 0 of code 615 gives the activity.
        if (Code == 615 && I == 0) {
            Dst.Ref<QString>("TextFormProject.GetInfo(615)") = Activity;
            return Code;
        }
        // One code serves three texts, chosen by index: 3 gives the address, 5 the head and 7 the
        // accountant. The condition lets no other index in, so the last branch can only mean 7.
        if (Code == 610 && (I == 3 || I == 5 || I == 7)) {
            Dst.Ref<QString>("TextFormProject.GetInfo(610)") = I == 3 ? Address : I == 5 ? Head : Accountant;
            return Code;
        }
        return FakeProject::GetInfo(Dst, Code, I, J);
    }
};

struct TextFormRow {
    QString Name;
    QString Code;
    qint16 Ident = 0;
    qint64 Start = 0;    // whole roubles of the two value columns
    qint64 End = 0;
    int Level = 0;
    bool HasData = true;
    bool Expense = false;
};

class TextFormFixture
{
public:
    TextFormFixture()
    {
        // The number 104 and group 0 are repeated in the row callback and in AddRow. They have to
        // agree, or a row would not lead to its statement line.
        m_family = new FakeFamily(&Project, 104);
        InitExportInfo(Info);
        Info.EIProject = &Project;
        Info.EITimeType = ttYEAR;
        Info.EIFromTime = EncodeDate(2004, 1, 1);
        Info.EIToTime = EncodeDate(2004, 1, 1);
        Info.EIRange = 1;
        Info.EIFixedCols = 2;
        Info.EIStdCols = 1;
        Info.EIPeriod = 2;
        // Two fixed columns and the two value columns of EIPeriod.
        Info.EIColCount = 2 + 2;
        Info.EIOnFillBody = [this](TExportMaster *M) {
            for (const TextFormRow &row : Rows) {
                TExportReflector *r = M->AddExport();
                r->SetName(row.Name);
                r->SetNames(1, row.Code);
                r->SetFamilyNo(104);
                r->SetGroupNo(0);
                r->SetIdentNo(row.Ident);
                r->SetLevel(row.Level);
                r->SetHasData(row.HasData);
                // A row marked as having no data gets neither a type nor values, so its cells stay
                // unset and are not zero.
                if (!row.HasData)
                    continue;
                for (int sub = 0; sub < Info.EIPeriod; ++sub) {
                    r->SetDataType(dtCost, 0, sub);
                    // Currency holds ten-thousandths, so 1500 roubles become 15000000. Column 0
                    // takes Start and any later one End.
                    r->SetData(Currency::FromRaw((sub == 0 ? row.Start : row.End) * 10000), 1, sub);
                }
            }
        };
    }

    // Ident 0 marks a row without a statement line, such as a heading: it is exported, but there
    // is no line to ask for a sign mode.
    void AddRow(const TextFormRow &Row)
    {
        Rows.push_back(Row);
        if (Row.Ident != 0)
            new TextFormLine(m_family, 0, Row.Ident, Row.Expense);
    }

    QString File() const { return m_dir.filePath(QStringLiteral("form.txt")); }

    // The variant, the form's period (the date 1 January 2004 unless given),
    // the record and its rows.
    void Prepare(TTextFormExportManager &M, int Period = 1)
    {
        M.SetProject(&Project);
        M.SetCurrentPeriod(Period);
        // The date comes from the variant, so it follows Period: with yearly periods from 2003,
        // period 1 is 1 January 2004.
        M.SetExportDate(Project.GetDate(Period));
        // The clock stands still at 9 March 2005, so a form that prints the current day gives the
        // same text on each run.
        M.SetClock([] { return QDate(2005, 3, 9); });
        M.CreateParam(Info);
        M.Init(nullptr);
    }

    QByteArray Bytes() const
    {
        QFile f(File());
        // A file that cannot be opened reads as empty, so an export that wrote nothing shows up as
        // a failed comparison of the text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file decoded, its CR LF line ends as "\n".
    QString Text() const { return Cp1251::Decode(Bytes()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    QStringList Lines() const
    {
        QStringList lines = Text().split(u'\n');
        // Splitting leaves one empty piece after the last line end. Only that one is removed, so
        // an empty line written at the end of a form still counts: "a\n\n" gives "a" and an empty
        // line.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The record and the family are given its address, so it is declared first and outlives the
    // other members.
    TextFormProject Project;
    TExportInfoStruct Info;
    std::vector<TextFormRow> Rows;

private:
    FakeFamily *m_family;
    QTemporaryDir m_dir;
};
