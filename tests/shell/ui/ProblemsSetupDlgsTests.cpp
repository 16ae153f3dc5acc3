// The problems setup driven from the keyboard and with its buttons: the tree
// follows the problem filter, its parent and child rules, and OK writes the
// filter only after a change.
#include "shell/ui/ProblemsSetupDlgs.h"

#include "common/ModalDrivers.h"
#include "core/CurrencyGuides.h"
#include "core/PrivateMessages.h"
#include "shell/ProjectManagers.h"
#include "mainwindow/ui/TuningCommands.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Works the problems setup tree by keyboard and buttons and compares the result with the two
// global filter variables, one holding hidden families and one holding hidden period checks as
// bits. Both store what is hidden, so an unchecked node means an entry in the filter. A test sets
// the filter, queues its steps with WhenModal and then opens the dialog, which blocks until it is
// closed. The constructor and destructor empty the filter, so no test sees the choice of another.
class ProblemsSetupTest : public ::testing::Test
{
protected:
    ProblemsSetupTest() { SetFilter({}, 0); }
    ~ProblemsSetupTest() override { SetFilter({}, 0); }

    static void SetFilter(TFamilyNumbers Families, quint8 Checks)
    {
        ProblemsHiddenFamilies = Families;
        ProblemsHiddenPeriodChecks = Checks;
    }
    // Moves the cursor to a node with the arrow keys and toggles its check
    // box with the space bar, as a user does.
    static void Toggle(TfmProblemsSetup *d, int No)
    {
        QTreeWidget *tree = d->vtForms;
        tree->setFocus();
        QTreeWidgetItem *target = d->Node(No);
        ASSERT_NE(target, nullptr);
        // Goes up or down by comparing the rows' positions on screen. The limit of 16 steps turns
        // a cursor that is stuck into a failed assertion below instead of an endless loop.
        for (int guard = 0; guard < 16 && tree->currentItem() != target; ++guard)
            QTest::keyClick(QApplication::focusWidget(),
                            tree->visualItemRect(tree->currentItem()).top() < tree->visualItemRect(target).top()
                                ? Qt::Key_Down
                                : Qt::Key_Up);
        ASSERT_EQ(tree->currentItem(), target);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    static bool Checked(TfmProblemsSetup *d, int No) { return d->Node(No)->checkState(0) == Qt::Checked; }
};

// Unchecking a form takes its period node along. Node 0 stands for family 104 and its child 1001
// for bit 1, so one key press fills both variables.
TEST_F(ProblemsSetupTest, UncheckingForm1HidesItAndItsPeriodChecks)
{
    WhenModal<TfmProblemsSetup>([](TfmProblemsSetup *d) {
        EXPECT_EQ(d->vtForms->topLevelItemCount(), 5);
        EXPECT_TRUE(d->Node(0)->isExpanded());
        EXPECT_FALSE(d->buSelectAll->isEnabled());
        Toggle(d, 0);
        EXPECT_FALSE(Checked(d, 0));
        EXPECT_FALSE(Checked(d, 1001));
        EXPECT_TRUE(d->buSelectAll->isEnabled());
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TfmProblemsSetup::ExecutefmProblemsSetup());
    EXPECT_EQ(ProblemsHiddenFamilies, TFamilyNumbers({104}));
    EXPECT_EQ(ProblemsHiddenPeriodChecks, 1);
}

// The rule also works upwards: a period check makes no sense for a hidden form, so checking 1101
// checks its parent, node 1. Family 105 and bit 2 leave the filter, while 126 and bit 4 stay.
TEST_F(ProblemsSetupTest, CheckingThePeriodNodeOfForm2ChecksForm2)
{
    SetFilter({105, 126}, 2 | 4);
    WhenModal<TfmProblemsSetup>([](TfmProblemsSetup *d) {
        EXPECT_FALSE(Checked(d, 1));
        EXPECT_FALSE(Checked(d, 1101));
        EXPECT_FALSE(Checked(d, 1201));
        EXPECT_TRUE(Checked(d, 2));
        EXPECT_FALSE(Checked(d, 3));
        Toggle(d, 1101);
        EXPECT_TRUE(Checked(d, 1101));
        EXPECT_TRUE(Checked(d, 1));
        // Left and right keys leave the tree open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        // The key is sent twice because in an ordinary Qt tree the first Left may go to the parent
        // and the second one fold it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        EXPECT_TRUE(d->Node(1)->isExpanded());
        EXPECT_EQ(d->vtForms->currentItem(), d->Node(1101));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(TfmProblemsSetup::ExecutefmProblemsSetup());
    EXPECT_EQ(ProblemsHiddenFamilies, TFamilyNumbers({126}));
    EXPECT_EQ(ProblemsHiddenPeriodChecks, 4);
}

// Execute answers whether the filter was changed, not whether OK was pressed. A plain OK therefore
// gives false and leaves {0, 8} and 4 as they were.
TEST_F(ProblemsSetupTest, OkWithoutChangesAnswersFalseAndTheButtonsSetEveryNode)
{
    SetFilter({0, 8}, 4);
    WhenModal<TfmProblemsSetup>([](TfmProblemsSetup *d) {
        // The filter as read: nothing else shown unchecked.
        EXPECT_FALSE(Checked(d, 6));
        EXPECT_TRUE(Checked(d, 0));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    EXPECT_FALSE(TfmProblemsSetup::ExecutefmProblemsSetup());
    EXPECT_EQ(ProblemsHiddenFamilies, TFamilyNumbers({0, 8}));
    EXPECT_EQ(ProblemsHiddenPeriodChecks, 4);

    // The command tells the manager only after a confirmed change.
    class RecordingManager : public TCmdTarget
    {
    public:
        std::vector<quint32> Received;

    protected:
        bool HandleMessage(TMessage &M) override
        {
            Received.push_back(M.Msg);
            return true;
        }
    };
    RecordingManager manager;
    WhenModal<TfmProblemsSetup>([](TfmProblemsSetup *d) {
        QTest::mouseClick(d->buClearAll, Qt::LeftButton);
        EXPECT_FALSE(d->buClearAll->isEnabled());
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    // Clearing the nodes and then cancelling must neither send a message nor touch the filter.
    TuneProblemsView(&manager);
    EXPECT_TRUE(manager.Received.empty());
    EXPECT_EQ(ProblemsHiddenFamilies, TFamilyNumbers({0, 8}));
    WhenModal<TfmProblemsSetup>([](TfmProblemsSetup *d) {
        QTest::mouseClick(d->buSelectAll, Qt::LeftButton);
        EXPECT_FALSE(d->buSelectAll->isEnabled());
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    TuneProblemsView(&manager);
    // Comparing the whole list also catches a message sent twice, or one left from the cancelled
    // run.
    EXPECT_EQ(manager.Received, std::vector<quint32>{VmProblemsChanged});
    EXPECT_TRUE(ProblemsHiddenFamilies.IsEmpty());
    EXPECT_EQ(ProblemsHiddenPeriodChecks, 0);
}

} // namespace
