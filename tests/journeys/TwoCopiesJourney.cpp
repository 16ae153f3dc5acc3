// Journey: two copies of the program on one data folder, as when a user
// starts the program twice. The second copy is a process of its own (this
// test program started again with the case of the second copy) and the two
// meet through files in the shared folder. The second copy lists the
// enterprises before the first adds its own, adds another and saves a
// variant of it; the first copy's enterprise and variant stay, the second
// copy's too, and the variant the first copy has open opens read-only in the
// second, which says so and saves nothing over it.
#include "JourneyHarness.h"

#include "shell/DataStores.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTreeWidget>

#include <map>

namespace {

// How long a copy waits for the other: a start of the sanitized program and
// a few dialogs on a busy machine.
constexpr int kOtherCopyPatienceMs = 200000;

class TwoCopiesJourney : public JourneyTest
{
protected:
    static bool IsSecondCopy() { return qEnvironmentVariableIsSet(kFirstCopyRootVariable); }
    // Tells the other copy that a step is done.
    void Signal(const QString &Step) const
    {
        QFile mark(SharedRoot() + u'/' + Step);
        EXPECT_TRUE(mark.open(QIODevice::WriteOnly)) << Step.toStdString();
    }
    // Waits, the program running, until the other copy has done a step.
    bool WaitFor(const QString &Step)
    {
        const QString mark = SharedRoot() + u'/' + Step;
        const bool done = IdleUntil([&mark] { return QFile::exists(mark); }, kOtherCopyPatienceMs);
        EXPECT_TRUE(done) << "the other copy did not come to \"" << Step.toStdString() << "\"";
        return done;
    }
    // The enterprises of the enterprise list, by name.
    std::map<QString, qint32> StoredEnterprises() const
    {
        std::map<QString, qint32> names;
        TDataFile file(GetPersonListFileName(), TDataFile::dmRead);
        for (const TDataRow &row : file.ReadRows(kLPersonTable))
            names[row.at(lpShortTitle).toString()] = row.at(lpIdPerson).toInt();
        return names;
    }
    static QStringList Listed(QWidget *List)
    {
        QStringList names;
        if (auto *tree = List->findChild<QTreeWidget *>(QStringLiteral("OrgList")))
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                names << tree->topLevelItem(i)->text(0);
        return names;
    }
    // Makes the enterprise of that name current in the enterprise manager.
    void ChooseEnterprise(const QString &Name)
    {
        pilot.Next(QStringLiteral("TOrgMgrDlg"), [Name](QWidget *list) {
            auto *tree = list->findChild<QTreeWidget *>(QStringLiteral("OrgList"));
            QList<QTreeWidgetItem *> rows = tree ? tree->findItems(Name, Qt::MatchExactly) : QList<QTreeWidgetItem *>();
            if (rows.isEmpty()) {
                ADD_FAILURE() << "no enterprise " << Name.toStdString() << " in " << Listed(list).join(u", ").toStdString();
                return;
            }
            tree->scrollToItem(rows.front());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(rows.front()).center());
            ClickButton(list, QStringLiteral("OK"));
        });
        Choose({QStringLiteral("Вариант"), QStringLiteral("Менеджер предприятий ...")});
        pilot.WaitDone();
    }
    // The next message of the program: its text, answered with OK.
    void ReadMessage(QString &Text)
    {
        pilot.Next(QString(), [&Text](QWidget *w) {
            Text = MessageTextOf(w);
            ClickButton(w, QStringLiteral("OK"));
        });
    }
};

} // namespace

TEST_F(TwoCopiesJourney, BothCopiesKeepWhatEachSavedAndAVariantOpenInOneIsReadOnlyInTheOther)
{
    if (IsSecondCopy())
        GTEST_SKIP() << "this is the second copy";
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFirstCopyRootVariable), Root());
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=TwoCopiesJourney.TheSecondCopy")});
    const auto output = [&second] { return second.readAll().toStdString(); };
    ASSERT_TRUE(WaitFor(QStringLiteral("second-lists-enterprises"))) << output();

    // This copy adds its enterprise while the second one has the list open,
    // and saves a variant of it, which stays open here.
    const qint32 alpha = AddEnterprise(QStringLiteral("ООО \"Альфа\""), QStringLiteral("7701000001"));
    ASSERT_GT(alpha, 0);
    TProject *plan = NewVariantFromWizard(QStringLiteral("План Альфы"), nullptr, nullptr);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"План Альфы\" успешно сохранен."));
    Signal(QStringLiteral("first-saved"));
    ASSERT_TRUE(WaitFor(QStringLiteral("second-done"))) << output();

    // Both enterprises, each with its own number, and each variant with its enterprise.
    const std::map<QString, qint32> enterprises = StoredEnterprises();
    ASSERT_EQ(enterprises.size(), 2u);
    EXPECT_EQ(enterprises.at(QStringLiteral("ООО \"Альфа\"")), alpha);
    const qint32 beta = enterprises.at(QStringLiteral("ООО \"Бета\""));
    EXPECT_NE(beta, alpha);
    TVariantList variants;
    ASSERT_EQ(LoadVariantList(variants), 2);
    std::map<QString, qint32> owners;
    for (int i = 0; i < variants.Count(); ++i)
        owners[variants.Descs(i)->GetPrjName()] = variants.Descs(i)->GetEntNum();
    EXPECT_EQ(owners, (std::map<QString, qint32>{{QStringLiteral("План Альфы"), alpha}, {QStringLiteral("План Беты"), beta}}));

    // This copy goes on saving its variant.
    plan->SetModified(true);
    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"План Альфы\" успешно сохранен."));
    ASSERT_TRUE(second.waitForFinished(kOtherCopyPatienceMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << output();
}

TEST_F(TwoCopiesJourney, TheSecondCopy)
{
    if (!IsSecondCopy())
        GTEST_SKIP() << "started by the journey of two copies as its second copy";
    // The list open before the first copy adds its enterprise: it shows up,
    // and the enterprise added here is numbered after it.
    pilot.Next(QStringLiteral("TOrgMgrDlg"), [this](QWidget *list) {
        Signal(QStringLiteral("second-lists-enterprises"));
        ASSERT_TRUE(WaitFor(QStringLiteral("first-saved")));
        EXPECT_TRUE(IdleUntil([list] { return Listed(list).contains(QStringLiteral("ООО \"Альфа\"")); }))
            << Listed(list).join(u", ").toStdString();
        pilot.Next(QStringLiteral("TEditOrgDlg"), [](QWidget *card) {
            TypeInto(FieldLabelled(card, QStringLiteral("Краткое:")), QStringLiteral("ООО \"Бета\""));
            TypeInto(FieldLabelled(card, QStringLiteral("ИНН:")), QStringLiteral("7701000002"));
            ClickButton(card, QStringLiteral("OK"));
        });
        ClickButton(list, QStringLiteral("Добавить..."));
        ClickButton(list, QStringLiteral("OK"));
    });
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Менеджер предприятий ...")}));
    ASSERT_TRUE(pilot.WaitDone(kOtherCopyPatienceMs));
    TProject *own = NewVariantFromWizard(QStringLiteral("План Беты"), nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"План Беты\" успешно сохранен."));
    CloseVariant();

    // The first copy's variant, open there: read-only here, and said so.
    ChooseEnterprise(QStringLiteral("ООО \"Альфа\""));
    QString said;
    pilot.Next(QStringLiteral("TVarOpenDlg"), ChooseVariantRow(QStringLiteral("План Альфы")));
    ReadMessage(said);
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Открыть ...")}));
    ASSERT_TRUE(pilot.WaitDone());
    ASSERT_TRUE(IdleUntil([this] { return Current() != nullptr; }));
    TProject *theirs = Current();
    EXPECT_EQ(theirs->GetPrjName(), QStringLiteral("План Альфы"));
    EXPECT_TRUE(theirs->GetROnly());
    EXPECT_TRUE(said.contains(QStringLiteral("открыт в другой копии программы"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Вариант \"План Альфы\" открыт только для чтения"))) << said.toStdString();
    // Saving it is refused, with the reason.
    ReadMessage(said);
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Сохранить")}));
    ASSERT_TRUE(pilot.WaitDone());
    EXPECT_EQ(said, QStringLiteral("Вариант \"План Альфы\" открыт только для чтения: сохранить его нельзя."));
    CloseVariant();
    Signal(QStringLiteral("second-done"));
}
