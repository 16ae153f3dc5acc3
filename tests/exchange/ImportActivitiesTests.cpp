// The rows an exchange file describes and the period data stored in them,
// on authored files over the shipped reported templates.

#include "exchange/ImportFedCommands.h"

#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "economics/CostItems.h"
#include "economics/LinkedObjects.h"
#include "shell/ShippedTemplateFixtures.h"

#include <QFile>
#include <QTemporaryDir>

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
    TProject *Import(const QString &Kind, const QString &Period1, const QString &Period2 = QString())
    {
        const QString text = u"[Версия]\n2.2\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678\nруб.\n%1\n"
                             u"[Период]\n01.01.2010\n31.12.2010\n%2[Период]\n01.01.2011\n31.12.2011\n%3"_s.arg(
                                 Kind, Period1, Period2);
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
