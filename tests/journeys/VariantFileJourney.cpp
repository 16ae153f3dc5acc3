// A plan written to its exchange file and read from it while it is open: the
// program asks first whether to read it again as a new variant; "Нет" leaves
// the open variant alone and current, "Да" reads a second variant with the
// figures of the first.
#include "PlanJourneySteps.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

class VariantFileJourney : public PlanJourney
{
};

TEST_F(VariantFileJourney, ReadingTheFileOfAnOpenVariantAsksFirst)
{
    TProject *p = NewPlanByWizard(u"Производство 2027"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    auto *flows = Open<TPrimaryGridForm>({u"План"_s, u"Прочие притоки и оттоки денежных средств"_s});
    ASSERT_NE(flows, nullptr);
    auto *shares = dynamic_cast<TKvorItem *>(p->SearchObject(31, 16, 1));
    ASSERT_NE(shares, nullptr);
    Type(flows, shares, 2, 0, u"700"_s);
    ASSERT_DOUBLE_EQ(Value(shares, 2, 0), 700000.0);

    SaveVariant();
    const QString file = Root() + u"/Завод.pln"_s;
    pilot.Next(u"QFileDialog"_s, [file](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), file); });
    pilot.Answer(u"OK"_s);
    Choose({u"Вариант"_s, u"Записать в файл ..."_s});
    pilot.WaitDone();
    Idle();
    ASSERT_TRUE(QFileInfo::exists(file)) << pilot.Messages().join(u'\n').toStdString();

    // Read again: asked, and "Нет" changes nothing.
    pilot.ClearSeen();
    pilot.Next(u"QFileDialog"_s, [file](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), file); });
    pilot.Answer(u"Нет"_s);
    Choose({u"Вариант"_s, u"Считать из файла ..."_s});
    pilot.WaitDone();
    Idle();
    ASSERT_EQ(pilot.Messages().size(), 1) << pilot.Messages().join(u'\n').toStdString();
    EXPECT_EQ(pilot.Messages().front(),
              u"Вариант \"Производство 2027\" уже открыт. Считать его из файла еще раз как новый вариант?"_s);
    EXPECT_EQ(Manager()->GetCount(), 1);
    EXPECT_EQ(Current(), p);

    // "Да": a second variant, read from the file, with the figure typed.
    pilot.ClearSeen();
    pilot.Next(u"QFileDialog"_s, [file](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), file); });
    pilot.Answer(u"Да"_s);
    // The warning about a variant read from a file, then the enterprise it
    // is read for: the one of the file, as offered.
    pilot.Next(u"TPrjWarningDlg"_s, [](QWidget *w) { ClickButton(w, u"OK"_s); });
    pilot.Next(u"TOrgMgrDlg"_s, [](QWidget *w) { ClickButton(w, u"OK"_s); });
    Choose({u"Вариант"_s, u"Считать из файла ..."_s});
    pilot.WaitDone();
    IdleUntil([this] { return Manager()->GetCount() == 2; });
    ASSERT_EQ(Manager()->GetCount(), 2) << pilot.Messages().join(u'\n').toStdString();
    TProject *read = Current();
    ASSERT_NE(read, p);
    EXPECT_DOUBLE_EQ(Value(read->SearchObject(31, 16, 1), 2, 0), 700000.0);
    read->SetDirty(false);
    CloseVariant();
    p->SetDirty(false);
    CloseVariant();
}

} // namespace
