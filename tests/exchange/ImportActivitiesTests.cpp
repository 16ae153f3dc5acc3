// The rows an exchange file describes and the period data stored in them,
// on authored files over the shipped reported templates.

#include "exchange/ImportActivities.h"
#include "exchange/ImportDescriptions.h"
#include "exchange/ImportFedCommands.h"

#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "economics/CostItems.h"
#include "economics/LinkedObjects.h"
#include "shell/ShippedTemplateFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class FEDActivity : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        Dialogs.AskImportVariantName = [](TProjectManager *, TProjectCreateStruct &P) {
            P.PrjPrjName.Set(u"Импорт"_s);
            return true;
        };
        Dialogs.ShowImportErrors = [this](const QStringList &Messages) {
            Protocol = Messages;
            return true;
        };
        m_previous = SetFEDImportServices(&Dialogs);
    }
    void TearDown() override
    {
        SetFEDImportServices(m_previous);
        ShippedTemplates::TearDown();
    }

    // Imports a file of two year periods (2010, 2011) in roubles with the
    // kind of activity and the sections of each period.
    static QString Text(const QString &Kind, const QString &Period1, const QString &Period2)
    {
        return u"[Версия]\n2.2\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678\nруб.\n%1\n"
               u"[Период]\n01.01.2010\n31.12.2010\n%2[Период]\n01.01.2011\n31.12.2011\n%3"_s.arg(Kind, Period1,
                                                                                                 Period2);
    }

    TProject *Import(const QString &Kind, const QString &Period1, const QString &Period2 = QString())
    {
        const QString text = Text(Kind, Period1, Period2);
        const QString name = m_dir.filePath(u"activity.fed"_s);
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Cp1251::Encode(text));
        f.close();
        if (!ImportFEDFileNamed(&Manager, name))
            return nullptr;
        V = Manager.GetProjects(Manager.GetCount() - 1);
        D1 = V->IndexOfDate(EncodeDate(2011, 1, 1));
        D2 = V->IndexOfDate(EncodeDate(2012, 1, 1));
        return V;
    }

    TFamily *Family(qint16 No) { return dynamic_cast<TFamily *>(V->SearchObject(No, 0, 0)); }

    static Currency Value(TKvorObject *Item, int D, int J)
    {
        Currency v;
        Item->GetData(v, D, J);
        return v;
    }

    TFEDImportServices Dialogs;
    QStringList Protocol;
    TProject *V = nullptr;
    int D1 = -1, D2 = -1;

private:
    TFEDImportServices *m_previous = nullptr;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FEDActivity, ProductsTakeTheirParentsAndTheirPeriodData)
{
    ASSERT_TRUE(Import(u"1"_s,
                       u"[Продукция]\n10;Хлеб\n10.11;Батон\n99.12;Сушки\n;Без кода\n"
                       u"[Производство]\n11;40\n[Реализация]\n11;;5\n10;1 000,5;7\n[Продукция_Запасы]\n11;x;3\n"_s,
                       u"[Реализация]\n11;20\n[Продукция_Запасы]\n11;x;9\n"_s));
    EXPECT_EQ(D1, 1);
    TFamily *products = Family(2);
    ASSERT_NE(products, nullptr);
    TKvorItem *bread = products->FindItemByCode(1, u"10"_s);
    TKvorItem *loaf = products->FindItemByCode(1, u"11"_s);
    TKvorItem *rusks = products->FindItemByCode(1, u"12"_s);
    ASSERT_TRUE(bread && loaf && rusks);
    EXPECT_EQ(loaf->GetParentIdentNo(), bread->GetIdentNo());
    EXPECT_EQ(rusks->GetParentIdentNo(), 0);
    EXPECT_EQ(bread->GetName(), u"Хлеб"_s);
    EXPECT_EQ(Value(loaf, D1, 3), Currency::FromInt(40));
    EXPECT_EQ(Value(loaf, D1, 1), Currency::FromInt(5));
    EXPECT_EQ(Value(loaf, D2, 0), Currency::FromInt(20));
    // The opening stock is read in the first period only.
    EXPECT_EQ(Value(loaf, 0, 7), Currency::FromInt(3));
    EXPECT_TRUE(Protocol.contains(u"Не найдена статья с кодом <99> (строка 14)."_s)) << Protocol.join(u'|').toStdString();
    EXPECT_TRUE(Protocol.contains(u"Не задан код продукции (строка 15)."_s));
}

TEST_F(FEDActivity, IndirectCostsAndTheirSums)
{
    ASSERT_TRUE(Import(u"1"_s,
                       u"[Затраты косвенные]\nK1;Аренда;20\nK2;Налог на имущество;22\nK3;Амортизация;15\n"
                       u"K4;Износ;15\nK5;Что-то;x\n[Затраты]\nK1;100\nK3;30\nZZ;1\n"_s));
    TFamily *costs = Family(1);
    ASSERT_NE(costs, nullptr);
    TKvorItem *rent = costs->FindItemByCode(6, u"K1"_s);
    TKvorItem *tax = costs->FindItemByCode(6, u"K2"_s);
    TKvorItem *depreciation = costs->FindItemByCode(6, u"K3"_s);
    ASSERT_TRUE(rent && tax && depreciation);
    EXPECT_EQ(rent->GetParentIdentNo(), 0);
    EXPECT_EQ(tax->GetParentIdentNo(), 35);
    EXPECT_EQ(depreciation->GetIdentNo(), 15);
    EXPECT_EQ(Value(rent, D1, 0), Currency::FromInt(100));
    EXPECT_EQ(Value(depreciation, D1, 0), Currency::FromInt(30));
    EXPECT_TRUE(Protocol.contains(u"Недопустимо наличие нескольких статей постоянных затрат одного типа (строка 15)."_s))
        << Protocol.join(u'|').toStdString();
    EXPECT_TRUE(Protocol.contains(u"Неизвестный тип статьи постоянных затрат (строка 16)."_s));
    EXPECT_TRUE(Protocol.contains(u"Не найдена статья с кодом <ZZ> (строка 20)."_s));
}

TEST_F(FEDActivity, SecondNormOfAProductReusesItsLink)
{
    ASSERT_TRUE(Import(u"1"_s,
                       u"[Продукция]\n10;Хлеб\n[Затраты прямые]\nP1;Упаковка;0\n[Нормативы]\n10;P1;2,5\n"_s,
                       u"[Нормативы]\n10;P1;3\n"_s));
    EXPECT_TRUE(Protocol.isEmpty()) << Protocol.join(u'|').toStdString();
    auto *pack = dynamic_cast<TExpensesItem *>(Family(1)->FindItemByCode(2, u"P1"_s));
    ASSERT_NE(pack, nullptr);
    TMasterObject *links = pack->GetMasterList();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->GetCount(), 1);
    auto *link = dynamic_cast<TDependentItem *>(links->GetItems(0));
    ASSERT_NE(link, nullptr);
    EXPECT_DOUBLE_EQ(link->GetValue(D1, 0), 2.5);
    EXPECT_DOUBLE_EQ(link->GetValue(D2, 0), 3);
}

// A cost row of class TEcoItem made in Costs, told to Codes when Told.
TKvorItem *MakeCostRow(TFamily *Costs, TFEDRowCodes &Codes, qint16 Group, qint16 Ident, const QString &Code, bool Told)
{
    const TFEDRowCodes::TMaking making = Codes.Making(Costs);
    auto *row = dynamic_cast<TKvorItem *>(Costs->CreateNewKvorObject(u"TEcoItem"_s));
    if (!row)
        return nullptr;
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemParentGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemCode = Code;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (Told)
        Codes.Made(making, row);
    return row;
}

// The import's lookup by code answers as the family's own walk does, for
// every code the rows hold and a few they do not, under every mask, while
// rows are made (one with a code already held), a code is set, a row goes
// and a row comes without the lookup being told.
TEST_F(FEDActivity, LookupsByCodeAnswerAsTheFamilyThroughItsChanges)
{
    ASSERT_TRUE(Import(u"1"_s, u"[Продукция]\n10;Хлеб\n10.11;Батон\n[Затраты прямые]\nP1;Упаковка;0\nM1;Мука;1\n"
                               u"[Затраты косвенные]\nK1;Аренда;20\n"_s));
    TFamily *costs = Family(1);
    TFamily *products = Family(2);
    ASSERT_TRUE(costs && products);
    TFEDRowCodes codes;
    const auto expectSame = [&](const char *Step) {
        SCOPED_TRACE(Step);
        for (TFamily *family : {costs, products}) {
            QStringList held{QString(), u"нет"_s};
            for (int i = 0; i < family->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(family->GetItems(i)))
                    held << row->GetCharCode();
            for (const QString &code : held)
                for (qint16 mask : {1, 2, 4, 6, 7})
                    ASSERT_EQ(codes.Find(family, mask, code), family->FindItemByCode(mask, code))
                        << family->GetIdentNo() << " " << mask << " <" << code.toStdString() << ">";
        }
    };
    const auto make = [&](qint16 Group, qint16 Ident, const QString &Code, bool Told) {
        TKvorItem *row = MakeCostRow(costs, codes, Group, Ident, Code, Told);
        EXPECT_NE(row, nullptr);
        return row;
    };
    expectSame("as imported");
    ASSERT_NE(codes.Find(costs, 2, u"P1"_s), nullptr);
    // A second row of group 2 with the code P1 stands after the first.
    TKvorItem *second = make(2, 900, u"P1"_s, true);
    TKvorItem *group4 = make(4, 901, u"K1"_s, true);
    expectSame("rows made");
    EXPECT_NE(codes.Find(costs, 6, u"K1"_s), group4);
    // The first P1 row takes the code of the rent; the second is P1's now.
    TKvorItem *first = costs->FindItemByCode(2, u"P1"_s);
    ASSERT_NE(first, second);
    first->SetCharCode(u"K1"_s);
    codes.CodeSet(costs, first, u"P1"_s);
    expectSame("a code set");
    EXPECT_EQ(codes.Find(costs, 2, u"P1"_s), second);
    delete first;
    expectSame("a row gone");
    make(2, 902, u"M1"_s, false);
    make(2, 903, u"Z9"_s, false);
    expectSame("rows made untold");
    EXPECT_NE(codes.Find(costs, 2, u"Z9"_s), nullptr);
}

// The same comparison over a long random run: rows of groups 2, 4 and 6
// made told and untold, codes from a small pool (so that codes repeat
// across groups and within one), codes set, rows deleted.
TEST_F(FEDActivity, LookupsByCodeAnswerAsTheFamilyOverARandomRun)
{
    ASSERT_TRUE(Import(u"1"_s, u"[Продукция]\n10;Хлеб\n[Затраты прямые]\nM1;Мука;1\n"_s));
    TFamily *costs = Family(1);
    ASSERT_NE(costs, nullptr);
    const QStringList pool{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"M1"_s, QString()};
    const qint16 groups[] = {2, 4, 6};
    std::mt19937 random(11);
    const auto pick = [&](int N) { return int(random() % unsigned(N)); };
    std::vector<TKvorItem *> made;
    TFEDRowCodes codes;
    qint16 ident = 1000;
    for (int step = 0; step < 600; ++step) {
        const int what = pick(10);
        if (what < 5 || made.empty()) {
            TKvorItem *row = MakeCostRow(costs, codes, groups[pick(3)], ident++, pool[pick(int(pool.size()))], what != 0);
            ASSERT_NE(row, nullptr);
            made.push_back(row);
        } else if (what < 8) {
            TKvorItem *row = made[size_t(pick(int(made.size())))];
            const QString before = row->GetCharCode();
            row->SetCharCode(pool[pick(int(pool.size()))]);
            codes.CodeSet(costs, row, before);
        } else {
            const size_t at = size_t(pick(int(made.size())));
            delete made[at];
            made.erase(made.begin() + std::ptrdiff_t(at));
        }
        for (const QString &code : pool)
            for (qint16 mask : {1, 2, 4, 6, 7})
                ASSERT_EQ(codes.Find(costs, mask, code), costs->FindItemByCode(mask, code))
                    << step << " " << mask << " <" << code.toStdString() << ">";
    }
}

TEST_F(FEDActivity, ServiceWorkerGroupOfCategory29IsAPayrollRowUnder33)
{
    ASSERT_TRUE(Import(u"3"_s, u"[Персонал]\nW1;Кассиры;29\nW2;Прочие;12\n[ФЗП]\nW1;50;4\n"_s));
    TKvorItem *cashiers = Family(1)->FindItemByCode(6, u"W1"_s);
    ASSERT_NE(cashiers, nullptr);
    EXPECT_EQ(cashiers->GetGroupNo(), 4);
    EXPECT_EQ(cashiers->GetParentIdentNo(), 33);
    EXPECT_EQ(Value(cashiers, D1, 0), Currency::FromInt(50));
    EXPECT_EQ(Value(cashiers, D1, 1), Currency::FromInt(4));
    EXPECT_EQ(Protocol, QStringList({u"Задана недопустимая категория группы работников (строка 13)."_s}));
}

// Each section of coded rows with a type refuses, in its own words, a line
// of too few or too many fields, one without a code, one without a name and
// one whose type is no number; the section's rows are made all the same.
TEST_F(FEDActivity, DescriptionLinesLackingAFieldAreRefusedInTheWordsOfTheirSection)
{
    struct Section {
        QString Name;
        QString Short, NoCode, NoName, BadType;
    };
    const Section sections[] = {
        {u"Материальные ресурсы"_s, u"Описание статьи материальных ресурсов содержит недостаточно информации"_s,
         u"Не задан код статьи материальных ресурсов"_s, u"Не задано название статьи материальных ресурсов"_s,
         u"Недопустимый тип статьи материальных ресурсов"_s},
        {u"Персонал"_s, u"Описание статьи \"персонал\" содержит недостаточно информации"_s,
         u"Не задан код статьи группы работников"_s, u"Не задано название группы работников"_s,
         u"Задана недопустимая категория группы работников"_s},
        {u"Затраты прямые"_s, u"Описание статьи переменных затрат содержит недостаточно информации"_s,
         u"Не задан код статьи переменных затрат"_s, u"Не задано название статьи переменных затрат"_s,
         u"Недопустимый тип статьи переменных затрат"_s},
        {u"Затраты косвенные"_s, u"Описание статьи постоянных затрат содержит недостаточно информации"_s,
         u"Не задан код статьи постоянных затрат"_s, u"Не задано название статьи постоянных затрат"_s,
         u"Неизвестный тип статьи постоянных затрат"_s},
    };
    // The first line of period 1 is line 11 of the file; each section takes
    // its heading, five faulty lines and one good line (codes G1..G4).
    const QString goodTypes[] = {u"1"_s, u"7"_s, u"0"_s, u"20"_s};
    QString period;
    QStringList expected;
    int line = 11;
    for (int i = 0; i < 4; ++i) {
        const Section &s = sections[i];
        period += u"[%1]\nA;Б\nA;Б;1;2\n;Имя;1\nC;;1\nC;Имя;x\nG%2;Годная;%3\n"_s.arg(s.Name).arg(i + 1).arg(goodTypes[i]);
        const QString texts[] = {s.Short, s.Short, s.NoCode, s.NoName, s.BadType};
        for (int k = 0; k < 5; ++k)
            expected << u"%1 (строка %2)."_s.arg(texts[k]).arg(line + 1 + k);
        line += 7;
    }
    ASSERT_TRUE(Import(u"1"_s, period));
    QStringList got = Protocol;
    got.sort();
    expected.sort();
    EXPECT_EQ(got.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    for (const QString &code : {u"G1"_s, u"G2"_s, u"G3"_s, u"G4"_s})
        EXPECT_NE(Family(1)->FindItemByCode(6, code), nullptr) << code.toStdString();
}

// A material or a worker group whose code names a parent ("parent.own")
// stands under that row of its group; one whose parent is not there, or is
// in another group, is left out, and the protocol names its own code.
TEST_F(FEDActivity, MaterialsAndWorkerGroupsStandUnderTheRowTheirCodeNames)
{
    ASSERT_TRUE(Import(u"1"_s, u"[Материальные ресурсы]\nM1;Мука;1\nM1.M2;Мука ржаная;2\nX9.M3;Сирота;1\n"
                               u"[Персонал]\nW7;Токари;7\nW7.W8;Ученики;8\nW33;Бухгалтерия;33\nW33.W34;Кассиры;29\n"_s));
    QStringList got = Protocol;
    got.sort();
    EXPECT_EQ(got, QStringList({u"Не найдена статья с кодом <M3> (строка 14)."_s,
                                u"Не найдена статья с кодом <W8> (строка 17)."_s}))
        << Protocol.join(u'|').toStdString();
    TFamily *costs = Family(1);
    TKvorItem *flour = costs->FindItemByCode(6, u"M1"_s);
    TKvorItem *rye = costs->FindItemByCode(6, u"M2"_s);
    TKvorItem *accounting = costs->FindItemByCode(6, u"W33"_s);
    TKvorItem *cashiers = costs->FindItemByCode(6, u"W34"_s);
    ASSERT_TRUE(flour && rye && accounting && cashiers);
    EXPECT_EQ(flour->GetParentIdentNo(), 1);
    EXPECT_EQ(rye->GetGroupNo(), 2);
    EXPECT_EQ(rye->GetParentIdentNo(), flour->GetIdentNo());
    EXPECT_EQ(cashiers->GetGroupNo(), 4);
    EXPECT_EQ(cashiers->GetParentIdentNo(), accounting->GetIdentNo());
    EXPECT_EQ(costs->FindItemByCode(6, u"M3"_s), nullptr);
    EXPECT_EQ(costs->FindItemByCode(6, u"W8"_s), nullptr);
}

TEST_F(FEDActivity, TradeCostsAndPayroll)
{
    ASSERT_TRUE(Import(u"2"_s, u"[Затраты косвенные]\nT1;Зарплата продавцов;8\nT2;Аренда;20\n[ФЗП]\nT1;70\n[Затраты]\nT2;12\n"_s));
    TFamily *costs = Family(1);
    TKvorItem *salaries = costs->FindItemByCode(6, u"T1"_s);
    TKvorItem *rent = costs->FindItemByCode(6, u"T2"_s);
    ASSERT_TRUE(salaries && rent);
    EXPECT_EQ(salaries->GetParentIdentNo(), 33);
    EXPECT_EQ(rent->GetParentGroupNo(), 6);
    EXPECT_EQ(Value(salaries, D1, 0), Currency::FromInt(70));
    EXPECT_EQ(Value(rent, D1, 0), Currency::FromInt(12));
}

TEST_F(FEDActivity, OtherActivityStoresOnlyTheSalesSum)
{
    ASSERT_TRUE(Import(u"100"_s, u"[Продукция]\n5;Консультации\n[Реализация]\n5;300;9\n"_s));
    TKvorItem *service = Family(2)->FindItemByCode(1, u"5"_s);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Value(service, D1, 0), Currency::FromInt(300));
    EXPECT_EQ(Value(service, D1, 1), Currency());
}

TEST_F(FEDActivity, GoodsOfATradeFileWithTheirStocksSalesAndPurchases)
{
    ASSERT_TRUE(Import(u"2"_s,
                       u"[Товары]\n10;Крупы\n10.11;Гречка\n77.12;Рис\n[Склад]\n11;5\n[Товары_Закупка]\n11;20\n"
                       u"[Товары_Реализация]\n11;300;15;200\n"_s,
                       u"[Склад]\n11;10\n[Товары_Реализация]\n11;;4\n"_s));
    TFamily *goods = Family(35);
    ASSERT_NE(goods, nullptr);
    TKvorItem *cereals = goods->FindItemByCode(1, u"10"_s);
    TKvorItem *buckwheat = goods->FindItemByCode(1, u"11"_s);
    TKvorItem *rice = goods->FindItemByCode(1, u"12"_s);
    ASSERT_TRUE(cereals && buckwheat && rice);
    // The template's sample kind of goods gave way and lent its class.
    EXPECT_STREQ(buckwheat->ClassName(), "TFactGoodsItem");
    EXPECT_EQ(goods->FindItemWord(1, 256), cereals);
    for (int i = 0; i < goods->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(goods->GetItems(i)))
            EXPECT_NE(row->GetName(), u"Вид товаров"_s);
    EXPECT_EQ(buckwheat->GetParentIdentNo(), cereals->GetIdentNo());
    EXPECT_EQ(rice->GetParentIdentNo(), 0);
    // The stock of a period is the one at its start.
    EXPECT_EQ(Value(buckwheat, 0, 7), Currency::FromInt(5));
    EXPECT_EQ(Value(buckwheat, D1, 7), Currency::FromInt(10));
    EXPECT_EQ(Value(buckwheat, D1, 5), Currency::FromInt(20));
    EXPECT_EQ(Value(buckwheat, D1, 0), Currency::FromInt(300));
    EXPECT_EQ(Value(buckwheat, D1, 1), Currency::FromInt(15));
    EXPECT_EQ(Value(buckwheat, D1, 4), Currency::FromInt(200));
    // An empty sum is not stored, the quantity is.
    EXPECT_EQ(Value(buckwheat, D2, 0), Currency());
    EXPECT_EQ(Value(buckwheat, D2, 1), Currency::FromInt(4));
    EXPECT_EQ(Protocol, QStringList({u"Не найдена статья с кодом <77> (строка 14)."_s}));
}

TEST_F(FEDActivity, WorkerGroupsTakeTheClassesOfTheTemplatesSamples)
{
    ASSERT_TRUE(Import(u"1"_s, u"[Персонал]\nW7;Токари;7\nW33;Бухгалтерия;33\n[ФЗП]\nW7;40;3\nW33;25;2\n"_s));
    EXPECT_TRUE(Protocol.isEmpty()) << Protocol.join(u'|').toStdString();
    TFamily *costs = Family(1);
    TKvorItem *turners = costs->FindItemByCode(6, u"W7"_s);
    TKvorItem *office = costs->FindItemByCode(6, u"W33"_s);
    ASSERT_TRUE(turners && office);
    EXPECT_STREQ(turners->ClassName(), "TFactVarExpenseItem");
    EXPECT_EQ(turners->GetParentIdentNo(), 7);
    EXPECT_STREQ(office->ClassName(), "TEcoItem");
    EXPECT_EQ(office->GetParentIdentNo(), 33);
    EXPECT_EQ(Value(office, D1, 0), Currency::FromInt(25));
    EXPECT_EQ(Value(office, D1, 1), Currency::FromInt(2));
    for (int i = 0; i < costs->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(costs->GetItems(i))) {
            EXPECT_NE(row->GetName(), u"Рабочие основного производства"_s);
            EXPECT_NE(row->GetName(), u"Административно-управленческий персонал"_s);
        }
}

// The reported templates bring one sample kind of products, services or
// goods and the sample worker groups, which the import replaces.
TEST_F(FEDActivity, ReportedTemplatesHoldTheSampleRows)
{
    struct Case {
        int Kind;        // index into the shipped template kinds
        qint16 Revenue;  // the family of the sample kind
        const char *RevenueClass;
        bool WorkerGroups;
    };
    for (const Case &c : {Case{6, 2, "TFactProductItem", true}, Case{7, 35, "TFactGoodsItem", false},
                          Case{8, 2, "TFactServiceItem", true}, Case{9, 2, "TFactProductItem", true},
                          Case{10, 2, "TFactSimpleGainItem", true}}) {
        SCOPED_TRACE(kTemplateKinds[c.Kind].File);
        V = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[c.Kind]));
        ASSERT_NE(V, nullptr);
        TKvorItem *sample = Family(c.Revenue)->FindItemWord(1, 256);
        ASSERT_NE(sample, nullptr);
        EXPECT_STREQ(sample->ClassName(), c.RevenueClass);
        EXPECT_EQ(sample->GetParentIdentNo(), 0);
        TKvorItem *workers = Family(1)->FindItemWord(2, 256);
        TKvorItem *office = Family(1)->FindItemWord(4, 256);
        EXPECT_EQ(workers != nullptr && office != nullptr, c.WorkerGroups);
        if (workers && office) {
            EXPECT_STREQ(workers->ClassName(), "TFactVarExpenseItem");
            EXPECT_EQ(workers->GetParentIdentNo(), 7);
            EXPECT_STREQ(office->ClassName(), "TEcoItem");
            EXPECT_EQ(office->GetParentIdentNo(), 33);
        }
        V->SetDirty(false);
        Manager.CloseProject(V);
    }
}

// The stock a trade file gives for a period is the one at the period's start:
// that of the first period stands at the start of the variant, that of the
// second at the end of the first, before the evaluation moves it on.
TEST_F(FEDActivity, StockOfEachPeriodLandsAtThePeriodsStart)
{
    ASSERT_TRUE(Import(u"2"_s, QString()));
    TFEDFile f;
    f.SetText(Text(u"2"_s, u"[Товары]\n11;Гречка\n[Склад]\n11;5\n"_s, u"[Склад]\n11;8\n"_s));
    TFEDImportContext ctx{f, Currency(), QString()};
    TProjectCreateStruct P;
    ASSERT_EQ(ReadFEDHeader(ctx, P), QString());
    ASSERT_TRUE(ImportActivityData(V, ctx));
    TKvorItem *buckwheat = Family(35)->FindItemByCode(1, u"11"_s);
    ASSERT_NE(buckwheat, nullptr);
    EXPECT_EQ(Value(buckwheat, 0, 7), Currency::FromInt(5));
    EXPECT_EQ(Value(buckwheat, D1, 7), Currency::FromInt(8));
    EXPECT_EQ(Value(buckwheat, D2, 7), Currency());
}

// A row's ident is a 16-bit number, and idents below 256 belong to the
// standard rows: a file describing more rows than a group has idents for
// keeps the rows that fit, says once where it stopped and gives no row a
// wrapped, standard or second-hand ident. The readers run as the import
// runs them, on a variant of the template.
TEST_F(FEDActivity, RowsPastTheIdentRangeAreNotImported)
{
    constexpr int kMany = 32767 - 256 + 1 + 8; // more rows than the user idents of a group
    struct Section {
        QString Name, Prefix, Type, What;
        int Rows;
        QList<int> Lines = {}; // the file line of each record
    };
    // Staff of category 33 fills group 4 from 256 and materials fill group 2,
    // so the direct and indirect costs that follow find no ident left.
    QList<Section> crowded{{u"Продукция"_s, u"P"_s, QString(), u"продукции"_s, kMany},
                           {u"Персонал"_s, u"W"_s, u"33"_s, u"группы работников"_s, kMany},
                           {u"Материальные ресурсы"_s, u"M"_s, u"1"_s, u"материальных ресурсов"_s, kMany},
                           {u"Затраты прямые"_s, u"D"_s, u"0"_s, u"переменных затрат"_s, 3},
                           {u"Затраты косвенные"_s, u"K"_s, u"0"_s, u"постоянных затрат"_s, 3}};
    QList<Section> costs{{u"Затраты прямые"_s, u"D"_s, u"0"_s, u"переменных затрат"_s, kMany},
                         {u"Затраты косвенные"_s, u"K"_s, u"0"_s, u"постоянных затрат"_s, kMany}};
    for (QList<Section> *sections : {&crowded, &costs}) {
        SCOPED_TRACE(sections->size());
        QString text;
        int line = 11; // the first line after the header of the first period
        for (Section &s : *sections) {
            text += u'[' + s.Name + u"]\n"_s;
            ++line;
            for (int i = 0; i < s.Rows; ++i) {
                text += s.Prefix + QString::number(i) + u";Статья"_s;
                if (!s.Type.isEmpty())
                    text += u';' + s.Type;
                text += u'\n';
                s.Lines.append(line++);
            }
        }
        ASSERT_TRUE(Import(u"1"_s, QString()));
        TFEDFile f;
        f.SetText(Text(u"1"_s, text, QString()));
        TFEDImportContext ctx{f, Currency(), QString()};
        TProjectCreateStruct P;
        ASSERT_EQ(ReadFEDHeader(ctx, P), QString());
        TFamily *products = Family(2);
        TFamily *costFamily = Family(1);
        ImportProductDescriptions(V, ctx);
        int payroll = ImportStaffDescriptions(costFamily, ctx);
        int materials = ImportMatResourceDescriptions(costFamily, ctx);
        ImportDirectCostDescriptions(costFamily, ctx, payroll, materials);
        ImportIndirectCostDescriptions(costFamily, ctx, payroll);
        for (TFamily *family : {products, costFamily}) {
            std::set<std::pair<int, int>> seen;
            for (int i = 0; i < family->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(family->GetItems(i)))
                    EXPECT_TRUE(seen.insert({row->GetGroupNo(), row->GetIdentNo()}).second)
                        << "group " << row->GetGroupNo() << " ident " << row->GetIdentNo();
        }
        for (const Section &s : *sections) {
            SCOPED_TRACE(s.Name.toStdString());
            TFamily *family = s.Prefix == u"P"_s ? products : costFamily;
            int made = 0, least = 32767, greatest = 0;
            for (int i = 0; i < family->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(family->GetItems(i));
                    row && row->GetCharCode().startsWith(s.Prefix)) {
                    ++made;
                    least = std::min<int>(least, row->GetIdentNo());
                    greatest = std::max<int>(greatest, row->GetIdentNo());
                }
            // The rows that fit take the idents up to 32767 one by one.
            if (made > 0) {
                EXPECT_GE(least, 256);
                EXPECT_EQ(greatest, 32767);
                EXPECT_EQ(greatest - least + 1, made);
            }
            ASSERT_LT(made, s.Rows);
            const QString refused = u"Слишком много статей %1: эта и следующие строки не импортированы (строка %2)."_s
                                        .arg(s.What)
                                        .arg(s.Lines.at(made));
            EXPECT_EQ(f.ErrList.count(refused), 1) << f.ErrList.join(u'|').toStdString();
        }
        EXPECT_EQ(f.ErrList.size(), sections->size()) << f.ErrList.join(u'|').toStdString();
        V->SetDirty(false);
        Manager.CloseProject(V);
    }
}
