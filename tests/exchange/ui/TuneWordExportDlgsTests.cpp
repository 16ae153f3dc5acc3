// The document export settings dialog driven by the user's keys and clicks:
// the margins and what OK leaves in Settings.ini, the periods per page and
// the sub-columns a window offers, and an export that follows what was set.
#include "exchange/ui/TuneWordExportDlgs.h"

#include "common/ModalDrivers.h"
#include "core/HelpContexts.h"
#include "exchange/ui/ExcelExportListDlgs.h"
#include "common/RecordingDocuments.h"
#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/IniFiles.h"
#include "core/ViewParams.h"
#include "views/GridFormTestSupport.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Drives the export settings dialog against windows whose export record the tests compose. The
// record made by FillExportParams decides which controls the layout page offers; the dialog's
// choices go back to the window as a page layout and a mask of hidden sub-columns, and the margins
// go to Settings.ini. A window must be open before ShowDialog, since the dialog works on the
// manager's current view. The last tests follow the stored choices into a recorded export and
// check the help topics.
const QStringList kSubNames{u"Стоимость"_s, u"Количество"_s, u"Цена"_s};

// A window whose export record the test lays out; it keeps the hidden
// sub-column masks it is sent.
class LayoutViewForm : public TReflexForm
{
public:
    LayoutViewForm(TViewLink *AViewLink, quint16 AViewType) : TReflexForm(AViewLink, AViewType) {}

    std::function<void(TExportInfoStruct &)> Layout;
    std::vector<quint32> Masks;

    // The base class fills the record first, so what Layout sets has the last word.
    void FillExportParams(TExportInfoStruct &Info) override
    {
        TReflexForm::FillExportParams(Info);
        if (Layout)
            Layout(Info);
    }

protected:
    // The mask is recorded and the message ends here without reaching TReflexForm. Masks therefore
    // shows both how often the dialog sent one and its value; a set bit hides a sub-column, with
    // bit 0 for the first name.
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmSetSubColumns) {
            Masks.push_back(quint32(M.LParam));
            return true;
        }
        return TReflexForm::HandleMessage(M);
    }
};

// A grid window of three sub-columns per period that names them for the export.
class SubColumnGridForm : public TestGridForm
{
public:
    using TestGridForm::TestGridForm;
    // The names are added to what the grid itself reports, so the number of columns per period
    // still comes from the grid.
    void FillExportParams(TExportInfoStruct &Info) override
    {
        TestGridForm::FillExportParams(Info);
        Info.EIOnGetSubNames = [](TExportMaster *) { return kSubNames; };
    }
};

// Periods as columns, FixedCols fixed columns and PerPeriod named sub-columns.
std::function<void(TExportInfoStruct &)> Columns(int FixedCols, int PerPeriod, quint32 Hidden = 0)
{
    // The values are captured by copy, because the function is called long after Columns has
    // returned. A mask such as 0b011 in Hidden hides the first two names and leaves the third.
    return [=](TExportInfoStruct &I) {
        I.EIFixedCols = FixedCols;
        I.EIPeriod = PerPeriod;
        I.EIRange = 12;
        I.EIStdInvisible = Hidden;
        I.EIOnGetSubNames = [](TExportMaster *) { return kSubNames; };
    };
}

class TuneWordExportTest : public GridFormFixture
{
protected:
    // ExportSettings() is one object for the whole program. It is loaded anew here and again in
    // TearDown, so that what one test sets does not reach the next.
    void SetUp() override
    {
        GridFormFixture::SetUp();
        ExportSettings().LoadHeaderFieldsSettings(QString());
    }
    void TearDown() override
    {
        // The dialog holds a plain pointer to the view manager, so it is destroyed before the base
        // fixture takes the manager down.
        m_dialog.reset();
        ExportSettings().LoadHeaderFieldsSettings(QString());
        GridFormFixture::TearDown();
    }
    static TIniFile *Ini() { return GetConfigIniFile(kSettingsIni); }
    // A key that is not in the file reads as a dash, which tells a missing key from a stored 0.
    static QString MarginKey(const QString &Key) { return Ini()->ReadString(u"Word Margins"_s, Key, u"-"_s); }

    // Layout is set before the window is shown and before the dialog asks for the export record.
    // An empty Layout would leave the record as the base class fills it.
    LayoutViewForm *OpenLayoutView(std::function<void(TExportInfoStruct &)> Layout)
    {
        auto *form = MakeView<LayoutViewForm>(m_manager.get(), 600);
        form->Layout = std::move(Layout);
        form->show();
        return form;
    }
    // The dialog as the program shows it for the variant's current window.
    TTuneWordExportDlg *ShowDialog()
    {
        m_dialog = std::make_unique<TTuneWordExportDlg>();
        m_dialog->SetViewManager(m_manager.get());
        m_dialog->ShowDialog();
        QApplication::setActiveWindow(m_dialog.get());
        return m_dialog.get();
    }
    // Replaces a spin's text as typed by the user.
    static void TypeInto(QAbstractSpinBox *Spin, const QString &Text)
    {
        Spin->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeText(QApplication::focusWidget(), Text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Clicks the check box of a list row.
    static void ClickBox(QListWidget *List, int Row)
    {
        QStyleOptionViewItem option;
        option.initFrom(List);
        option.rect = List->visualItemRect(List->item(Row));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = List->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, List);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, box.center());
    }
    // The result has one entry per row in list order, so entry i matches bit i of the hidden mask,
    // with the opposite meaning: true is exported, a set bit is hidden.
    static std::vector<bool> Checked(const QListWidget *List)
    {
        std::vector<bool> checked;
        for (int i = 0; i < List->count(); ++i)
            checked.push_back(List->item(i)->checkState() == Qt::Checked);
        return checked;
    }
    // A row that is not enabled is one whose tick the user cannot change.
    static std::vector<bool> Enabled(const QListWidget *List)
    {
        std::vector<bool> enabled;
        for (int i = 0; i < List->count(); ++i)
            enabled.push_back(List->item(i)->flags().testFlag(Qt::ItemIsEnabled));
        return enabled;
    }

    std::unique_ptr<TTuneWordExportDlg> m_dialog;
};

TEST_F(TuneWordExportTest, OkRewritesOnlyItsOwnKeysAndWritesNoMarginThatIsTheDefault)
{
    // What the office export settings keep in the same section.
    Ini()->WriteBool(u"Word Margins"_s, u"TableNumbers"_s, false);
    Ini()->WriteBool(u"Word Margins"_s, u"AutoContent"_s, false);
    OpenLayoutView(Columns(1, 1));
    TTuneWordExportDlg *d = ShowDialog();
    const std::vector<double> shown{d->spinLeft->value(), d->spinRight->value(), d->spinTop->value(),
                                    d->spinBottom->value(), d->spinGutter->value()};
    EXPECT_EQ(shown, (std::vector<double>{3.0, 1.5, 2.0, 2.0, 0.0}));
    EXPECT_FALSE(d->buOK->isEnabled());

    // Typing 2,5 makes the dialog dirty. Going back to 3,0 leaves OK enabled, yet the value equals
    // the default again and must leave no key in the file.
    ClickTab(d->pcMain, d->tsMargins);
    TypeInto(d->spinLeft, u"2,5"_s);
    EXPECT_TRUE(d->Dirty());
    TypeInto(d->spinLeft, u"3,0"_s);
    ASSERT_TRUE(d->buOK->isEnabled());
    QTest::mouseClick(d->buOK, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    for (const QString &key : {u"Left"_s, u"Right"_s, u"Top"_s, u"Bottom"_s, u"Gutter"_s, u"AutoStart"_s})
        EXPECT_EQ(MarginKey(key), u"-") << key.toStdString();
    // Both keys were written before the dialog opened. That they are still 0 shows that OK does
    // not clear the section before it writes.
    EXPECT_EQ(MarginKey(u"TableNumbers"_s), u"0");
    EXPECT_EQ(MarginKey(u"AutoContent"_s), u"0");

    d->ShowDialog();
    QApplication::setActiveWindow(d);
    TypeInto(d->spinGutter, u"0,5"_s);
    TypeInto(d->spinTop, u"1,2"_s);
    // Set in the settings object and not through a control; OK still writes it out, because false
    // differs from the default.
    ExportSettings().AutoStart = false;
    QTest::mouseClick(d->buOK, Qt::LeftButton);
    // The file gets a decimal point although a comma was typed.
    EXPECT_EQ(MarginKey(u"Gutter"_s), u"0.5");
    EXPECT_EQ(MarginKey(u"Top"_s), u"1.2");
    EXPECT_EQ(MarginKey(u"Left"_s), u"-");
    EXPECT_EQ(MarginKey(u"AutoStart"_s), u"0");
    EXPECT_EQ(MarginKey(u"TableNumbers"_s), u"0");
    // Raw() counts ten-thousandths: 0.5 gives 5000 and 1.2 gives 12000.
    EXPECT_EQ(ExportSettings().WordGutter.Raw(), 5000);
    EXPECT_EQ(ExportSettings().WordTopMargin.Raw(), 12000);
    EXPECT_FALSE(d->Dirty());
}

TEST_F(TuneWordExportTest, PeriodsPerPageFollowTheChosenSubColumnsAndApplySetsTheColumns)
{
    LayoutViewForm *form = OpenLayoutView(Columns(2, 3));
    // The window stores columns per page and the dialog shows periods per page. With 2 fixed
    // columns and 3 per period, 14 columns are 4 periods.
    form->SetColumnsPerPage(14);
    TTuneWordExportDlg *d = ShowDialog();
    ASSERT_EQ(d->CurrentView(), form);
    ClickTab(d->pcMain, d->tsLayout);
    EXPECT_EQ(d->edPeriodsPerPage->value(), 4) << "(14 - 2) / 3";
    EXPECT_FALSE(d->buApply->isEnabled());

    ClickTab(d->pcMain, d->tsPaper);
    ClickIndicator(d->rbLandscape);
    EXPECT_EQ(d->paPaperWidth->text(), u"29,7 см");
    ASSERT_TRUE(d->buApply->isEnabled());
    QTest::mouseClick(d->buApply, Qt::LeftButton);
    EXPECT_TRUE(form->Landscape());
    // Only the orientation was changed, and the columns are worked out again from the unchanged 4
    // periods, which gives the same number.
    EXPECT_EQ(form->ColumnsPerPage(), 14) << "3 x 4 + 2";
    EXPECT_FALSE(d->buApply->isEnabled());

    ClickTab(d->pcMain, d->tsLayout);
    TypeInto(d->edPeriodsPerPage, u"5"_s);
    QTest::mouseClick(d->buApply, Qt::LeftButton);
    // 5 periods of 3 columns and the 2 fixed ones make 17.
    EXPECT_EQ(form->ColumnsPerPage(), 17);
    EXPECT_TRUE(form->Masks.empty()) << "the hidden sub-columns did not change";
}

TEST_F(TuneWordExportTest, TheLastChosenSubColumnCannotBeRemoved)
{
    // Only the price is exported.
    LayoutViewForm *form = OpenLayoutView(Columns(1, 3, 0b011));
    TTuneWordExportDlg *d = ShowDialog();
    ClickTab(d->pcMain, d->tsLayout);
    QListWidget *list = d->lbSubColNames;
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(2)->text(), u"Цена");
    EXPECT_EQ(Checked(list), (std::vector<bool>{false, false, true}));
    // The price is the one ticked row left, so it is locked and the click on its box changes
    // nothing. An export thus keeps at least one sub-column.
    EXPECT_EQ(Enabled(list), (std::vector<bool>{true, true, false}));
    ClickBox(list, 2);
    EXPECT_EQ(Checked(list), (std::vector<bool>{false, false, true}));

    ClickBox(list, 0);
    EXPECT_EQ(Checked(list), (std::vector<bool>{true, false, true}));
    // With a second row ticked the lock is lifted, and the price can now be removed.
    EXPECT_EQ(Enabled(list), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(d->SubInvisibleOut(), 0b010u);
    ClickBox(list, 2);
    // The lock has moved to the cost, now the single ticked row.
    EXPECT_EQ(Enabled(list), (std::vector<bool>{false, true, true}));
    QTest::mouseClick(d->buApply, Qt::LeftButton);
    // The three clicks are sent as one mask at Apply: the bits 1 and 2 are set, for the quantity
    // and the price.
    EXPECT_EQ(form->Masks, (std::vector<quint32>{0b110u}));
}

TEST_F(TuneWordExportTest, TheLayoutPageOffersWhatTheWindowsTableAllows)
{
    // List tells whether the sub-column panel shows and Spin whether periods per page can be
    // edited. Heading and Items are compared only where List is true.
    struct Case {
        const char *Name;
        std::function<void(TExportInfoStruct &)> Layout;
        bool List;
        bool Spin;
        QString Heading;
        int Items;
    };
    const Case cases[] = {
        {"periods as rows",
         [](TExportInfoStruct &I) {
             // Columns returns a function, which is called at once to fill the common part; the
             // lines after it change what sets this case apart.
             Columns(1, 3)(I);
             I.EIFlags |= kExportFlagTurned;
             I.EIStdCols = 4;
         },
         false, false, {}, 0},
        {"one column per period", Columns(1, 1), false, true, {}, 0},
        {"sub-columns not to be chosen",
         [](TExportInfoStruct &I) {
             Columns(1, 3)(I);
             I.EIFlags |= 2;
         },
         false, true, {}, 0},
        {"indicators as rows",
         [](TExportInfoStruct &I) {
             Columns(1, 1)(I);
             // The list is offered here with one column per period, because it holds the 2
             // indicators turned into rows and not sub-columns.
             I.EIColsToRows = 2;
         },
         true, true, u"Выберите показатели для экспорта"_s, 2},
        {"three sub-columns", Columns(1, 3), true, true, u"Выберите колонки для экспорта"_s, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        LayoutViewForm *form = OpenLayoutView(c.Layout);
        TTuneWordExportDlg *d = ShowDialog();
        ASSERT_EQ(d->CurrentView(), form);
        EXPECT_TRUE(d->pcMain->isTabVisible(d->pcMain->indexOf(d->tsLayout)));
        ClickTab(d->pcMain, d->tsLayout);
        EXPECT_EQ(d->paSubColumns->isVisible(), c.List);
        EXPECT_EQ(d->edPeriodsPerPage->isEnabled(), c.Spin);
        if (c.List) {
            EXPECT_EQ(d->laSubColumns->text(), c.Heading);
            EXPECT_EQ(d->lbSubColNames->count(), c.Items);
        }
        // The window is closed and the pending events are worked off, so that the next case finds
        // its own window as the current view.
        form->close();
        Flush();
    }

    // A chart has no table to lay out; a window that may not lie stays upright.
    LayoutViewForm *chart = OpenLayoutView(Columns(1, 3));
    chart->SetIsGraphicView(true);
    chart->SetCanBeLandscape(false);
    // Landscape is asked for although the window may not lie, and the dialog must show portrait
    // with the other choice disabled.
    chart->SetLandscape(true);
    TTuneWordExportDlg *d = ShowDialog();
    EXPECT_FALSE(d->pcMain->isTabVisible(d->pcMain->indexOf(d->tsLayout)));
    EXPECT_TRUE(d->rbPortrait->isChecked());
    EXPECT_FALSE(d->rbLandscape->isEnabled());
}

TEST_F(TuneWordExportTest, WhatOkStoresTheNextExportOfTheWindowFollows)
{
    Ini()->WriteBool(u"Word Margins"_s, u"TableNumbers"_s, false);
    for (int k = 0; k < 2; ++k) {
        auto *item = new TypedTestItem(Family21(), 2, qint16(k + 1));
        item->ItemName = u"Строка %1"_s.arg(k + 1);
    }
    auto *form = MakeView<SubColumnGridForm>(m_manager.get(), 600);
    // Three grid columns per period match the three names of kSubNames.
    form->grItems->SetHeaderPeriod(3);
    form->ItemsToList(Family21(), 0, 0);
    form->Reinit();
    form->show();

    TTuneWordExportDlg *d = ShowDialog();
    ASSERT_EQ(d->CurrentView(), form);
    ClickTab(d->pcMain, d->tsMargins);
    TypeInto(d->spinLeft, u"2,5"_s);
    ClickTab(d->pcMain, d->tsPaper);
    ClickIndicator(d->rbLandscape);
    ClickTab(d->pcMain, d->tsLayout);
    ASSERT_EQ(d->lbSubColNames->count(), 3);
    // The price is taken off before the periods are typed. Two columns per period remain, so 3
    // periods need 2 * 3 columns besides the fixed ones.
    ClickBox(d->lbSubColNames, 2);
    TypeInto(d->edPeriodsPerPage, u"3"_s);
    QTest::mouseClick(d->buOK, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());

    EXPECT_EQ(MarginKey(u"Left"_s), u"2.5");
    EXPECT_EQ(MarginKey(u"TableNumbers"_s), u"0");
    // Bit 2 stands for the price. The real grid form takes the mask here, where LayoutViewForm
    // would merely record it.
    EXPECT_EQ(form->SubColsVisability(), 0b100u);
    // The window's document parameters were stored.
    auto stored = CreateViewParamsForKind(nullptr, 600);
    // The parameters are loaded into a fresh object of the same kind, so the values come from the
    // settings and not from the open window.
    LoadVWParamsFromSettings(stored.get());
    EXPECT_TRUE(stored->ParamByName(VWParamLandscape()).AsBoolean());
    EXPECT_EQ(stored->ParamByName(VWParamColumnsPerPage()).AsInteger(), form->ColumnsPerPage());

    RecExporter document;
    ASSERT_EQ(form->Perform(VmExportToWord, 0, reinterpret_cast<intptr_t>(&document)), 0);
    ASSERT_EQ(document.Docs.size(), 1u);
    // The recorder shows what reached the document: the margin from the settings, the orientation
    // and the columns from the window.
    EXPECT_DOUBLE_EQ(document.Left, 2.5);
    EXPECT_EQ(document.Doc(0)->Orientation, roLandscape);
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->PerPeriod, 2) << "the price is not exported";
    EXPECT_EQ(form->ColumnsPerPage(), 2 * 3 + form->grItems->FixedCols());
    EXPECT_EQ(table->ColumnsOnPage, form->ColumnsPerPage());
}

TEST_F(TuneWordExportTest, HelpButtonsOpenTheTopicsOfTheirDialogs)
{
    QStringList opened;
    // The opener records the path and reports success, so no help page is really opened. It refers
    // to the local list and has to be replaced before the test returns.
    const THelpPageOpener previous = SetHelpPageOpener([&opened](const QString &Path) {
        opened << Path;
        return true;
    });
    // Pages to open, beside the program, made for the test only.
    QDir programFolder(QCoreApplication::applicationDirPath());
    // Whether the folder existed is noted first, since the cleanup may remove it only if the test
    // made it.
    const bool hadHelpFolder = programFolder.exists(u"help"_s);
    programFolder.mkpath(u"help"_s);
    QStringList made;
    for (int context : {kTuneWordExportHelpContext, kExcelExportListHelpContext}) {
        // A page that is already there is left alone and stays out of the list, so the cleanup
        // deletes just the pages created here.
        QFile page(HelpPagePath(context));
        if (!page.exists() && page.open(QIODevice::WriteOnly))
            made << page.fileName();
    }

    OpenLayoutView(Columns(1, 1));
    QTest::mouseClick(ShowDialog()->buHelp, Qt::LeftButton);
    // Queued before Execute, which holds the test until its dialog closes.
    WhenModal<TExcelExporListDlg>([](TExcelExporListDlg *D) { QTest::mouseClick(D->buHelp, Qt::LeftButton); });
    std::vector<TPrimaryForm *> source, chosen;
    TExcelExporListDlg list;
    list.Execute(&source, &chosen);

    SetHelpPageOpener(previous);
    for (const QString &page : made)
        QFile::remove(page);
    if (!hadHelpFolder)
        programFolder.rmdir(u"help"_s);
    EXPECT_EQ(opened, (QStringList{HelpPagePath(kTuneWordExportHelpContext), HelpPagePath(kExcelExportListHelpContext)}));
}

} // namespace
