#pragma once
// A small window table as an export manager gets it, without any window: a
// plan variant of two years whose items tell the kind of their values, and an
// export record with a fixed row, four body rows and a footer, one pre-column
// and two years of three sub-columns (the middle one hidden).
//
//   Synthetic s;                       // the variant and the record
//   TSheetExportManager m(&s.Project);
//   m.CreateParam(s.Info);
//   m.Init(nullptr);
//
// The header block lists the short enterprise name and the variant name,
// from an enterprise card that the fixture hands out.

#include "common/FakeProject.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "core/OrgManagerRecords.h"

#include <QDate>

#include <utility>

// An item whose values are profits (ident 1) or costs (ident 2).
class SyntheticKindItem : public FakeItem
{
public:
    using FakeItem::FakeItem;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code != 191)
            return FakeItem::GetInfo(Dst, Code, I, J);
        Dst.StoreInteger(GetIdentNo() == 2 ? ikCOSTS : ikPROFIT, "SyntheticKindItem.GetInfo(191)");
        return Code;
    }
};

class SyntheticProject : public FakeProject
{
public:
    bool DoGetCurrencyIsRouble() override { return Rouble; }
    TFinImpactCase DoGetInDynamics() override { return ficDYNAMIC; }
    bool Rouble = true;
};

struct Synthetic {
    SyntheticProject Project;
    TExportInfoStruct Info;
    // The caption of the table and the long name that widens the first column.
    static QString Caption() { return QStringLiteral("Доходы и расходы"); }
    static QString LongName()
    {
        return QStringLiteral("Прочие расходы на содержание и эксплуатацию оборудования цехов");
    }

    Synthetic()
    {
        Project.EntName = QStringLiteral("ООО Ромашка");
        Project.PrjName = QStringLiteral("План 2022");
        Project.IsFact = false;
        Project.TimeType = ttYEAR;
        Project.LookUpTimeType = ttYEAR;
        auto *family = new FakeFamily(&Project, 21);
        new SyntheticKindItem(family, 1, 1);
        new SyntheticKindItem(family, 1, 2);

        InitExportInfo(Info);
        Info.EIProject = &Project;
        Info.EICaption = Caption();
        Info.EIXLCaption = QStringLiteral("Доходы");
        Info.EIFirstFixedName = QStringLiteral("Показатель");
        Info.EIEntName = Project.EntName;
        Info.EIPrjName = Project.PrjName;
        Info.EICurrencyName = QStringLiteral("тыс. руб.");
        Info.EITimeType = ttYEAR;
        Info.EIFromTime = EncodeDate(2022, 1, 1);
        Info.EIToTime = EncodeDate(2023, 1, 1);
        Info.EILookupStep = 1;
        Info.EIRange = 2;
        Info.EIFixedCols = 1;
        Info.EIPreCols = 1;
        Info.EIStdCols = 2;
        Info.EIPeriod = 3;
        Info.EIStdInvisible = 2;
        Info.EIColCount = 1 + 1 + 2 * 3;
        // The fixed master's row is written with the body: the header has two
        // rows and the document table one body row more.
        Info.EIFixedRows = 2;
        Info.EIBodyDelta1 = 1;
        Info.EIBodyDelta2 = 1;
        Info.EIOnGetPreNames = [](TExportManager *, int, QString &Text) { Text = QStringLiteral("Штат"); };
        Info.EIOnGetSubNames = [](TExportMaster *) {
            return QStringList{QStringLiteral("Стоимость"), QStringLiteral("Количество"), QStringLiteral("Цена")};
        };
        Info.EIOnFillFixed = [](TExportMaster *M) {
            TExportReflector *r = M->AddExport();
            r->SetName(QStringLiteral("Раздел 1"));
            r->SetHasData(false);
        };
        Info.EIOnFillBody = [](TExportMaster *M) {
            TExportReflector *profit = Row(M, QStringLiteral("Выручка"), 1);
            Std(profit, 0, 0, dtCost, 0);
            Std(profit, 0, 2, dtCost, 1500000);
            Std(profit, 1, 0, dtCost, 2000000);
            TExportReflector *costs = Row(M, QStringLiteral("Затраты"), 2);
            Std(costs, 0, 0, dtCost, 0);
            Std(costs, 1, 0, dtCost, 3000000);
            TExportReflector *staff = Row(M, QStringLiteral("Персонал"), 3);
            staff->SetLevel(2);
            staff->SetDataType(dtStaff, 0, 0);
            staff->SetData(Currency::FromRaw(1234500), 1, 0);
            Std(staff, 0, 0, dtStaff, 1234500);
            TExportReflector *empty = Row(M, LongName(), 4);
            empty->SetDataType(dtEmpty, 0, 0);
            empty->SetData(Currency(), 1, 0);
        };
        Info.EIOnFillFooter = [](TExportMaster *M) { Row(M, QStringLiteral("Итого"), 5); };
    }

    static TExportReflector *Row(TExportMaster *M, const QString &Name, qint16 Ident)
    {
        TExportReflector *r = M->AddExport();
        r->SetName(Name);
        r->SetFamilyNo(21);
        r->SetGroupNo(1);
        r->SetIdentNo(Ident);
        return r;
    }
    // Standard cell (group, sub-column): the type stands under the value.
    static void Std(TExportReflector *R, int Group, int Sub, TTypeEcoData Type, qint64 Raw)
    {
        R->SetDataType(Type, Group + 1, Sub);
        R->SetData(Currency::FromRaw(Raw), Group + 2, Sub);
    }
};

// Header settings for one test: fields 0 and 19 selected, a card handed out,
// the print flags given; everything is put back afterwards.
class HeaderSettingsGuard
{
public:
    explicit HeaderSettingsGuard(quint8 PrintFlags = 1, quint32 Fields = (1u << 0) | (1u << 19))
        : m_saved(Snapshot())
    {
        TExportSettings &s = ExportSettings();
        s.SelectedFields = Fields;
        s.PrintFlags = PrintFlags;
        s.PrintHeader = true;
        s.HeaderForCurrentDocument = true;
        s.EntFieldsOrder = QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
        s.PrjFieldsOrder = QStringLiteral("19,20,21,22,23");
        SetEnterpriseInfoSource([](TOrgManagerData &) { return true; });
    }
    ~HeaderSettingsGuard()
    {
        TExportSettings &s = ExportSettings();
        s.SelectedFields = m_saved.SelectedFields;
        s.PrintFlags = m_saved.PrintFlags;
        s.PrintHeader = m_saved.PrintHeader;
        s.HeaderForCurrentDocument = m_saved.HeaderForCurrentDocument;
        s.EntFieldsOrder = m_saved.EntFieldsOrder;
        s.PrjFieldsOrder = m_saved.PrjFieldsOrder;
        s.TableNumbers = m_saved.TableNumbers;
        SetEnterpriseInfoSource(nullptr);
    }
    HeaderSettingsGuard(const HeaderSettingsGuard &) = delete;
    HeaderSettingsGuard &operator=(const HeaderSettingsGuard &) = delete;

private:
    struct Saved {
        quint32 SelectedFields;
        quint8 PrintFlags;
        bool PrintHeader;
        bool HeaderForCurrentDocument;
        QString EntFieldsOrder;
        QString PrjFieldsOrder;
        bool TableNumbers;
    };
    static Saved Snapshot()
    {
        const TExportSettings &s = ExportSettings();
        return {s.SelectedFields, s.PrintFlags, s.PrintHeader, s.HeaderForCurrentDocument,
                s.EntFieldsOrder, s.PrjFieldsOrder, s.TableNumbers};
    }
    Saved m_saved;
};
