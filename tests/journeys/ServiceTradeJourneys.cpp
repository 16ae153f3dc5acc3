// Journey 3: a service plan and a trade plan, each made by the wizard from
// the template of its kind, take a row in each of their section windows
// through the windows' own insert dialogs, a figure typed into it, and come
// back identical after save, close and reopen.
#include "PlanJourneySteps.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

class ServiceTradeJourney : public PlanJourney
{
protected:
    // A row inserted through the window's menu beside the row whose name is
    // Beside: the insert dialog takes the name typed into its first line edit
    // (or editable combo box) and OK. The new row, found by its name.
    TKvorItem *InsertRow(TPrimaryGridForm *Form, const QString &Beside, const QString &Entry, const QString &Name)
    {
        TKvorItem *beside = nullptr;
        for (int k = 0; k < Form->ReflexCount() && !beside; ++k)
            if (Form->Reflectors(k)->GetName().trimmed() == Beside)
                beside = Form->Reflectors(k)->Item();
        EXPECT_NE(beside, nullptr) << Beside.toStdString();
        if (!beside)
            return nullptr;
        pilot.Next(QString(), [Name](QWidget *d) {
            QLineEdit *edit = nullptr;
            if (auto *combo = d->findChild<QComboBox *>(u"cbName"_s); combo && combo->isEditable())
                edit = combo->lineEdit();
            if (!edit)
                edit = d->findChild<QLineEdit *>(u"edName"_s);
            if (!edit)
                edit = d->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr) << DescribeWindow(d).toStdString();
            edit->setFocus();
            edit->selectAll();
            TypeText(edit, Name);
            ClickButton(d, u"OK"_s);
        });
        RowMenu(Form, beside, Entry);
        pilot.WaitDone();
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->GetName().trimmed() == Name)
                return Form->Reflectors(k)->Item();
        ADD_FAILURE() << Name.toStdString() << " not in the window after the insert";
        return nullptr;
    }
    // Types the figure into period 1, sub-column 0 of the row; true when the
    // row then holds it somewhere (at the variant's scale or as typed).
    bool TypeAndFind(TPrimaryGridForm *Form, TKvorItem *Row, const QString &Text, double Stored)
    {
        // The first sub-column of the period that takes a figure.
        TReflector *r = Form->Reflectors(RowOf(Form, Row) - Form->grItems->FixedRows());
        int sub = 0;
        while (sub < 4 && !r->GetCanEdit(1, sub))
            ++sub;
        Type(Form, Row, 1, sub, Text);
        return AnyValue(Row, 1, Stored) || AnyValue(Row, 1, Stored * 1000);
    }
    // Saves, closes and reopens the plan; every row and every stored figure
    // as before, no row more.
    void SaveAndReopen(TProject *P, const QString &Name)
    {
        const VariantFingerprint before = FingerprintOf(P);

        pilot.ClearSeen();
        SaveVariant();
        CloseVariant();
        ASSERT_EQ(Manager()->GetCount(), 0);
        TProject *again = OpenVariant(Name);
        ASSERT_NE(again, nullptr);
        const VariantFingerprint after = FingerprintOf(again);

        EXPECT_EQ(Differences(before, after), QStringList());
        ExpectWholeRecalcAgrees(again, "reopening");
        EXPECT_EQ(pilot.Messages(), QStringList{u"Вариант \"%1\" успешно сохранен."_s.arg(Name)});
        CloseVariant();
        pilot.ClearSeen();
    }
};

TEST_F(ServiceTradeJourney, AServicePlanAndATradePlanTakeARowPerSectionAndReopenIdentical)
{
    // ---- the service plan ----
    TProject *services = NewPlanByWizard(u"Услуги 2027"_s, u"Услуги"_s, u"Сервис"_s);
    ASSERT_NE(services, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(services->GetEntType(), etSERVICE);
    auto *gain = Open<TPrimaryGridForm>({u"План"_s, u"Выручка от реализации услуг"_s});
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(gain->ReflexCount(), 1);
    TKvorItem *repair = InsertRow(gain, u"Вид услуг"_s, u"Добавление вида услуг ..."_s, u"Ремонт"_s);
    ASSERT_NE(repair, nullptr);
    // 10 repairs at 3 thousand each through the single consumer: the revenue follows.
    ASSERT_GE(RowOf(gain, repair), 0);
    {
        Watch watch(this);
        Type(gain, repair, 1, 1, u"10"_s);
        Type(gain, repair, 1, 2, u"3"_s);
        EXPECT_EQ(Value(repair, 1, 1), 10.0) << "repairs";
        EXPECT_EQ(Value(repair, 1, 2), 3000.0) << "price of a repair";
        EXPECT_EQ(Value(repair, 1, 0), 30000.0) << "revenue from repairs";
        EXPECT_EQ(Value(repair->GetParent(), 1, 0), 30000.0) << "revenue of the plan";
        EXPECT_TRUE(watch.Redrawn(gain)) << "service revenue";
    }
    auto *serviceCosts = Open<TPrimaryGridForm>({u"План"_s, u"Затраты на оказание услуг"_s});
    ASSERT_NE(serviceCosts, nullptr);
    TKvorItem *office = InsertRow(serviceCosts, u"Косвенные (постоянные) затраты"_s, u"Добавление статьи ..."_s,
                                  u"Аренда офиса"_s);
    ASSERT_NE(office, nullptr);
    {
        Watch watch(this);
        EXPECT_TRUE(TypeAndFind(serviceCosts, office, u"20"_s, 20000.0)) << "rent of the office";
        EXPECT_TRUE(watch.Redrawn(serviceCosts));
    }
    auto *other = Open<TPrimaryGridForm>({u"План"_s, u"Прочая деятельность"_s});
    ASSERT_NE(other, nullptr);
    TKvorItem *income = InsertRow(other, u"Прочие доходы"_s, u"Добавление статьи ..."_s, u"Субсидия"_s);
    ASSERT_NE(income, nullptr);
    EXPECT_TRUE(TypeAndFind(other, income, u"5"_s, 5000.0)) << "other income";
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    SaveAndReopen(services, u"Услуги 2027"_s);
    if (HasFatalFailure())
        return;

    // ---- the trade plan ----
    TProject *trade = NewPlanByWizard(u"Торговля 2027"_s, u"Торговля"_s, u"Магазин"_s);
    ASSERT_NE(trade, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(trade->GetEntType(), etTRADE);
    auto *goods = Open<TPrimaryGridForm>({u"План"_s, u"Закупка и реализация товаров"_s});
    ASSERT_NE(goods, nullptr);
    ASSERT_EQ(goods->ReflexCount(), 1);
    TKvorItem *tea = InsertRow(goods, u"Вид товаров"_s, u"Добавление товара ..."_s, u"Чай"_s);
    ASSERT_NE(tea, nullptr);
    EXPECT_TRUE(TypeAndFind(goods, tea, u"40"_s, 40.0)) << "tea bought";
    auto *tradeCosts = Open<TPrimaryGridForm>({u"План"_s, u"Издержки обращения"_s});
    ASSERT_NE(tradeCosts, nullptr);
    TKvorItem *transport = InsertRow(tradeCosts, u"Налоги, относимые на издержки обращения"_s,
                                     u"Добавление статьи ..."_s, u"Транспорт"_s);
    ASSERT_NE(transport, nullptr);
    EXPECT_TRUE(TypeAndFind(tradeCosts, transport, u"3"_s, 3000.0)) << "transport";
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    SaveAndReopen(trade, u"Торговля 2027"_s);
}

} // namespace
