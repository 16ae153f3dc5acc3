// The accounting policy dialog on small fact variants whose cost-price family
// counts its evaluations, driven by keys and clicks; and the base dialog's
// panel look.
#include "mainwindow/ui/AccountingDlgs.h"

#include "common/ModalDrivers.h"
#include "core/PrivateMessages.h"
#include "common/ProjectFixtures.h"
#include "shell/ProjectOptions.h"
#include "views/IDComboBoxes.h"
#include "views/PanelStyles.h"
#include "views/PrimaryForms.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The cost-price family of a fact variant, counting how often it is evaluated.
class CountingCostFamily : public TestTreeFamily
{
public:
    explicit CountingCostFamily(TKvorHostObject *AOwner) : TestTreeFamily(AOwner, 1) {}
    int Evaluations = 0;
    // Counts and computes nothing, so the total is the number of recalculations the variant went
    // through.
    void Evaluate(int, int) override { ++Evaluations; }
};

// The view manager of the variant: it records the messages it receives.
class RecordingLink : public TViewLink
{
public:
    explicit RecordingLink(TKvorHostObject *AProject) : FProject(AProject) {}
    TKvorHostObject *DoGetProject() override { return FProject; }
    std::vector<quint32> Received;

protected:
    // Keeps the message number and reports each message as handled.
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M.Msg);
        return true;
    }

private:
    // Borrowed: the link does not delete the project, which has to outlive it.
    TKvorHostObject *FProject;
};

// A fact variant with the families the accounting settings reach: the cost
// price (1) with the items its methods are judged by, the volumes (2) and the
// cost-price item (60; 6, 0). It allows the methods by labour costs and by
// revenue, and uses the latter.
class AccountingVariant
{
public:
    explicit AccountingVariant(TCalcType Kind)
        : Manager(std::make_unique<TestManager>()), Project(new TProject(Manager.get())), Link(Project)
    {
        RegisterProjectFixtureClasses();
        TProjectCreateStruct record = MakeCreateRecord({.Kind = Kind});
        Project->CreateParam(&record);
        Costs = new CountingCostFamily(Project);
        for (qint16 ident : {0, 7, 91})
            new TestMatrixItem(Costs, 2, ident);
        new TestMatrixItem(new TestTreeFamily(Project, 2), 1, 0);
        new TestMatrixItem(new TestTreeFamily(Project, 60), 6, 0);
        // These steps follow the last added family; one added later would miss them.
        Project->SortFamilies();
        Project->Init(nullptr);
        Project->ParseFamilies();
        Project->SetDirty(false);
    }

    // Declared first, so it is made before the project that needs it and destroyed last, after
    // Link, which points to that project.
    std::unique_ptr<TestManager> Manager;
    TProject *Project;
    CountingCostFamily *Costs = nullptr;
    RecordingLink Link;
};

bool TabShown(const TfmAccountingDlg *d, QWidget *page)
{
    // Asks by index, because an unsuitable page is hidden and not removed. For a page that is not
    // in the widget indexOf gives -1, which counts as not shown.
    return d->pcMain->isTabVisible(d->pcMain->indexOf(page));
}


TEST(AccountingDlgTest, PagesFollowTheKindOfActivity)
{
    struct Case {
        TCalcType kind;
        bool ecxn;
        bool methods;
        bool propertyTax;
    } cases[] = {
        {etTRADE, false, false, true},
        {etSERVICE, false, false, true},
        {etPRODUCTION, false, true, true},
        {etAGRO, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        AccountingVariant v(c.kind);
        // Set before the dialog is executed, since its pages are laid out from the project's
        // state. Only the agricultural case sets it, and there the property tax panel disappears.
        v.Project->SetAgroWithECXN(c.ecxn);
        TfmAccountingDlg dialog;
        // WhenModal only arms the callback. Execute blocks in the modal loop, so the steps have to
        // be in place before it is called.
        WhenModal<TfmAccountingDlg>([&](TfmAccountingDlg *d) {
            EXPECT_FALSE(TabShown(d, d->tsGeneral));
            EXPECT_EQ(TabShown(d, d->tsIndirectCosts), c.methods);
            EXPECT_TRUE(TabShown(d, d->tsTaxes));
            // The page must be the current one: isVisible is false for a widget on a page behind
            // another, and the checks below would then fail for the wrong reason.
            ClickTab(d->pcMain, d->tsTaxes);
            EXPECT_EQ(d->pnPropertyTax->isVisible(), c.propertyTax);
            EXPECT_EQ(d->pnPropertyTax->isEnabled(), c.propertyTax);
            EXPECT_TRUE(d->pnLandTax->isVisible());
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        EXPECT_TRUE(dialog.Execute(&v.Link));
        // OK without a changed setting sends nothing to the views.
        EXPECT_TRUE(v.Link.Received.empty());
    }
}

TEST(AccountingDlgTest, AFactVariantListsItsMethodsWithoutPriceTexts)
{
    AccountingVariant v(etPRODUCTION);
    TfmAccountingDlg dialog;
    WhenModal<TfmAccountingDlg>([](TfmAccountingDlg *d) {
        TIDComboBox *methods = d->cbIndirectCostsMetod;
        ASSERT_EQ(methods->count(), 2);
        EXPECT_EQ(methods->GetID(0), icmSALARY);
        EXPECT_EQ(methods->itemText(0), u"пропорционально прямым затратам на оплату труда");
        EXPECT_EQ(methods->ItemID(), icmGAIN);
        // The blank at the end belongs to the item's text, and the comparison is exact.
        EXPECT_EQ(methods->currentText(), u"пропорционально выручке от реализации ");
        EXPECT_TRUE(d->rbAllProducts->isChecked());
        d->reject();
    });
    EXPECT_FALSE(dialog.Execute(&v.Link));
}

// One confirmed change costs one recalculation of the variant, whichever
// setting changed; choices left as they were cost none.
TEST(AccountingDlgTest, AConfirmedChangeRecalculatesOnce)
{
    struct Case {
        const char *name;
        bool pickSalary;
        bool landTax;
        bool someProducts;
        // Expected number of evaluations and also of messages to the views. It is 0 or 1 and does
        // not add up: three changed settings still give 1.
        int evaluations;
    } cases[] = {
        {"nothing changed", false, false, false, 0},
        {"method", true, false, false, 1},
        {"land tax", false, true, false, 1},
        {"method, land tax and sharing", true, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountingVariant v(etPRODUCTION);
        // The starting value is read from the project, so the case can switch to the other choice
        // whatever the default is.
        const bool landTax = v.Project->GetLandTaxInMainCost();
        TfmAccountingDlg dialog;
        WhenModal<TfmAccountingDlg>([&](TfmAccountingDlg *d) {
            if (c.pickSalary) {
                // Labour costs stand in row 0 and revenue, the current method, in row 1, so a
                // single Up picks labour costs. The key goes to whichever widget holds the focus.
                d->cbIndirectCostsMetod->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            }
            if (c.someProducts)
                ClickIndicator(d->rbSomeProducts);
            if (c.landTax) {
                ClickTab(d->pcMain, d->tsTaxes);
                // Clicks the button that is not checked yet; a click on the checked one would
                // change nothing.
                ClickIndicator(landTax ? d->rbLandTaxInOtherCost : d->rbLandTaxInMainCost);
            }
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        ASSERT_TRUE(dialog.Execute(&v.Link));
        EXPECT_EQ(v.Costs->Evaluations, c.evaluations);
        EXPECT_EQ(v.Link.Received.size(), size_t(c.evaluations));
        // Guards the access to the first message, as the vector is empty when nothing changed.
        if (c.evaluations) {
            EXPECT_EQ(v.Link.Received[0], VmUpdateOtherViews);
        }
        EXPECT_EQ(v.Project->GetCostSharing(), c.pickSalary ? icmSALARY : icmGAIN);
        // The comparison flips the old value when the case changed it: true with a change gives
        // false, and without one it stays true.
        EXPECT_EQ(v.Project->GetLandTaxInMainCost(), landTax != c.landTax);
        EXPECT_EQ(v.Project->GetIndirectCostByProduct(), c.someProducts ? icpSomeProducts : icpAllProducts);
    }
}

TEST(AccountingDlgTest, CancelChangesNothing)
{
    AccountingVariant v(etPRODUCTION);
    TfmAccountingDlg dialog;
    const bool propertyTax = v.Project->GetPropertyTaxInMainCost();
    WhenModal<TfmAccountingDlg>([&](TfmAccountingDlg *d) {
        ClickTab(d->pcMain, d->tsTaxes);
        // A real change is made in the dialog before Cancel, so an early write to the project
        // would show in the checks below.
        ClickIndicator(propertyTax ? d->rbPropertyTaxInOtherCost : d->rbPropertyTaxInMainCost);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.Execute(&v.Link));
    EXPECT_EQ(v.Project->GetPropertyTaxInMainCost(), propertyTax);
    EXPECT_EQ(v.Costs->Evaluations, 0);
    EXPECT_TRUE(v.Link.Received.empty());
}

TEST(CustomDlgTest, HintPanelsTakeAFlatLineUnderAThemedStyle)
{
    // The flag is global, so its value is kept and put back at the end for the other tests.
    const bool styled = StyleServicesEnabled;
    StyleServicesEnabled = true;
    TfmCustomDlg dialog;
    auto *hint = new QFrame(dialog.pnMain);
    // The frame that has to change: raised, with the tooltip colour as its background.
    hint->setFrameStyle(QFrame::Panel | QFrame::Raised);
    hint->setAutoFillBackground(true);
    hint->setBackgroundRole(QPalette::ToolTipBase);
    // The counterpart: sunken and without that background, so it must keep its shadow.
    auto *plain = new QFrame(dialog.pnMain);
    plain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The frames were added after the dialog was constructed, so the new look can only come from a
    // step that runs later, here with show.
    dialog.show();
    EXPECT_EQ(hint->frameShape(), QFrame::Box);
    EXPECT_EQ(hint->frameShadow(), QFrame::Plain);
    EXPECT_EQ(plain->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(dialog.pnBottom->height(), 37);
    dialog.close();
    StyleServicesEnabled = styled;
}

} // namespace
