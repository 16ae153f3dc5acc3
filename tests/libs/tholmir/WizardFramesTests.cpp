// The generic wizard frame: stepping between pages, the finishing button,
// help from F1 anywhere, a frame without pages, and a page that fails to
// come up.
#include "WizardFrames.h"

#include "TholmirFixtures.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A page whose hooks record their calls. The frame does not move by itself here: OnNext and OnPrev
// shift the page index through MainWnd(), so a page that leaves the index alone in OnNext stays in
// front.
class CountingPage : public TwndWizardPage
{
public:
    explicit CountingPage(QString Title) : Edit(new QLineEdit(this))
    {
        setWindowTitle(Title);
        // Focus given to the page lands in its edit, the control the F1 test types into.
        setFocusProxy(Edit);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Edit);
    }
    void OnActivated() override
    {
        // Counted before the throw, so an activation that fails is counted too.
        ++Activations;
        if (FailOnActivation)
            throw Exception(u"страница сломана"_s);
    }
    void OnNext() override
    {
        if (!RefuseNext)
            MainWnd()->IncrementPageIdx();
    }
    void OnPrev() override { MainWnd()->DecrementPageIdx(); }
    void OnHelp() override { ++HelpRequests; }
    void OnFinish() override { ++Finishes; }

    QLineEdit *Edit;
    int Activations = 0;
    int HelpRequests = 0;
    int Finishes = 0;
    bool RefuseNext = false;
    bool FailOnActivation = false;
};

class WizardFrame : public ::testing::Test
{
protected:
    void Show()
    {
        Frame.show();
        // Keyboard focus goes to widgets of the active window, so without this the setFocus calls
        // in the tests could have no effect.
        QApplication::setActiveWindow(&Frame);
    }
    QPushButton *Next() { return Child<QPushButton>(&Frame, "btnNext"); }
    QPushButton *Prev() { return Child<QPushButton>(&Frame, "btnPrev"); }

    TwndWizardFrame Frame;
};

TEST_F(WizardFrame, StepsForwardToOkAndBackToNext)
{
    auto *first = new CountingPage(u"Первая"_s);
    auto *second = new CountingPage(u"Вторая"_s);
    Frame.AddPage(first);
    Frame.AddPage(second);
    Show();
    EXPECT_EQ(Frame.ActivePage(), first);
    EXPECT_FALSE(Prev()->isEnabled());
    EXPECT_EQ(Next()->text(), u"Впере&д >"_s);

    QTest::mouseClick(Next(), Qt::LeftButton);
    EXPECT_EQ(Frame.ActivePage(), second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(Next()->text(), u"OK"_s);
    EXPECT_TRUE(Prev()->isEnabled());

    QTest::mouseClick(Prev(), Qt::LeftButton);
    EXPECT_EQ(Frame.ActivePage(), first);
    EXPECT_EQ(Next()->text(), u"Впере&д >"_s);

    // A page that refuses to advance stays and is activated once more.
    first->RefuseNext = true;
    // The check is on the difference, so it does not depend on how many activations the earlier
    // steps caused.
    const int before = first->Activations;
    QTest::mouseClick(Next(), Qt::LeftButton);
    EXPECT_EQ(Frame.ActivePage(), first);
    EXPECT_EQ(first->Activations, before + 1);

    first->RefuseNext = false;
    // The first click moves to the last page, where the button reads OK; the second one finishes
    // there and closes the dialog as accepted.
    QTest::mouseClick(Next(), Qt::LeftButton);
    QTest::mouseClick(Next(), Qt::LeftButton);
    EXPECT_EQ(second->Finishes, 1);
    EXPECT_EQ(Frame.result(), QDialog::Accepted);
    EXPECT_FALSE(Frame.isVisible());
}

TEST_F(WizardFrame, F1OnAnyControlAsksThePageShownForHelp)
{
    auto *first = new CountingPage(u"Первая"_s);
    auto *second = new CountingPage(u"Вторая"_s);
    Frame.AddPage(first);
    Frame.AddPage(second);
    Show();
    first->Edit->setFocus();
    QTest::keyClick(first->Edit, Qt::Key_F1);
    EXPECT_EQ(first->HelpRequests, 1);
    QTest::mouseClick(Next(), Qt::LeftButton);
    // The key now goes to a button of the frame, outside both pages. The request must still reach
    // the page shown, so the first page's count stays at 1.
    QTest::keyClick(Next(), Qt::Key_F1);
    EXPECT_EQ(second->HelpRequests, 1);
    EXPECT_EQ(first->HelpRequests, 1);
}

TEST_F(WizardFrame, WithoutPagesItWaitsAndOnlyCancelActs)
{
    Show();
    EXPECT_NE(Frame.findChild<QLabel *>(), nullptr);
    bool waiting = false;
    for (QLabel *label : Frame.findChildren<QLabel *>())
        waiting = waiting || (label->text() == u"Немного подождите...."_s && label->isVisible());
    EXPECT_TRUE(waiting);
    // With no page to ask, Next and Help must leave the frame open.
    QTest::mouseClick(Next(), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&Frame, "btnHelp"), Qt::LeftButton);
    EXPECT_TRUE(Frame.isVisible());
    QTest::mouseClick(Child<QPushButton>(&Frame, "btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(Frame.isVisible());
    EXPECT_EQ(Frame.result(), QDialog::Rejected);
}

TEST_F(WizardFrame, APageFailingToComeUpIsLoggedAndLeavesNoActivePage)
{
    QStringList logged;
    // The sink holds a reference to the local list, so the previous sinks have to be put back
    // before the test returns. That happens right after Show() and ahead of the assertions,
    // because a failing ASSERT leaves the function at once.
    const TDiagnosticSinks previous =
        AppConfig::SetDiagnosticSinks({nullptr, [&](const QString &, const QString &text) { logged << text; }});
    auto *page = new CountingPage(u"Первая"_s);
    // Set before the page is added, so that its first activation already throws. The exception
    // must end in the log and not escape from AddPage or Show.
    page->FailOnActivation = true;
    Frame.AddPage(page);
    Show();
    AppConfig::SetDiagnosticSinks(previous);
    EXPECT_EQ(Frame.ActivePage(), nullptr);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.front().contains(u"страница сломана"_s));
    // Without an active page Next does nothing.
    QTest::mouseClick(Next(), Qt::LeftButton);
    EXPECT_TRUE(Frame.isVisible());
}

} // namespace
