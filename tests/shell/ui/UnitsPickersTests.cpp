/*
 * Drives the unit picker over a dictionary loaded from the templates folder, mostly without
 * showing it. PrepareExecute fills the tree and presets the choice, the test then works the search
 * box or the rows, and FinishExecute hands the result back. Each test gets its own application
 * data folder, where the search history is kept, so a second picker can read what the first one
 * left. The last test goes through the facade instead, where the picker is made by an installed
 * factory, runs modally and is answered from a timer.
 */
#include "shell/ui/UnitsPickers.h"

#include "core/AppConfig.h"
#include "shell/ReferenceFolders.h"
#include "shell/UnitsData.h"
#include "shell/UnitsDictionaries.h"
#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class UnitsPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
        m_dictionary.Load(TdmOKEI(QStringLiteral(DRAVENT_TEMPLATES_DIR)));
    }
    void TearDown() override { AppConfig::Finalize(0); }

    // Reads the settings file as raw text, past the program's own ini classes. A file that cannot
    // be opened gives an empty string, so the checks on its content fail instead of crashing.
    static QString SettingsText()
    {
        QFile f(GetConfigFileName(kSettingsIni));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static qint32 CurrentCode(const TfmOKEI &picker)
    {
        const TCustomUnitInfo *unit = picker.UnitOf(picker.vtUnits->currentItem());
        // -100 stands for a row without a unit. It differs from the codes that occur here: -1 for
        // the not-defined row and 0 for groups.
        return unit ? unit->GetCode() : -100;
    }
    static void SearchFor(TfmOKEI &picker, const QString &text)
    {
        // Typed as the user types (QTest's key clicks know no Cyrillic).
        picker.cbSearch->lineEdit()->clear();
        // insert() adds at the cursor, so the box is emptied first.
        picker.cbSearch->lineEdit()->insert(text);
        // click() does nothing on a disabled button, so the search only runs if the new text has
        // enabled it.
        picker.sbSearch->click();
    }

    QTemporaryDir m_dir;
    TUnitsDictionary m_dictionary;
};

TEST_F(UnitsPickerTest, TitleSearchFindsKiloInTreeOrderAndTheHistorySurvivesARestart)
{
    ScriptedMessageService messages;
    {
        TfmOKEI picker(m_dictionary);
        picker.SetOnlyLookup(false);
        TUnitDef def;
        picker.PrepareExecute(&def, 0);
        EXPECT_FALSE(picker.sbSearch->isEnabled());
        SearchFor(picker, u"кило"_s);
        EXPECT_EQ(CurrentCode(picker), 8);      // Километр, in the first group
        // The search goes on from the current row, so repeating it walks the matches in tree
        // order: 8, then 61, then 166.
        picker.sbSearch->click();                // the same text again: the next match
        EXPECT_EQ(CurrentCode(picker), 61);     // Квадратный километр
        picker.sbSearch->click();
        EXPECT_EQ(CurrentCode(picker), 166);    // Килограмм, its group opened
        EXPECT_TRUE(picker.vtUnits->currentItem()->parent()->isExpanded());
        // Nothing was checked by hand: the row where the search stopped is the one handed back.
        ASSERT_TRUE(picker.FinishExecute(true, &def));
        EXPECT_EQ(def.Code, 166);
        EXPECT_EQ(def.Title, u"Килограмм"_s);
        EXPECT_EQ(def.Coeff, 1.0);
        EXPECT_EQ(messages.Count(), 0);
    }
    // The first picker is already destroyed here, so the history must have reached the file by
    // now.
    EXPECT_TRUE(SettingsText().contains(u"[UnitsGuide_Search]"_s));
    EXPECT_TRUE(SettingsText().contains(u"TitleSearch_0=кило"_s));

    // A new picker shares only the dictionary and the settings file with the first, which is what
    // a restart leaves. The old text is offered in the list, but the box itself starts empty.
    TfmOKEI again(m_dictionary);
    again.PrepareExecute(nullptr, 0);
    ASSERT_EQ(again.cbSearch->count(), 1);
    EXPECT_EQ(again.cbSearch->itemText(0), u"кило"_s);
    EXPECT_EQ(again.cbSearch->currentText(), QString());
}

TEST_F(UnitsPickerTest, CodeSearchChecksItsTextAndMissesAreWarned)
{
    ScriptedMessageService messages;
    TfmOKEI picker(m_dictionary);
    picker.PrepareExecute(nullptr, 0);
    picker.SetSearchType(stByCode);
    EXPECT_EQ(picker.lbSearch->text(), u"равен"_s);
    // A code must be a number. Letters are reported and the button goes off until the text
    // changes, which the next SearchFor does.
    SearchFor(picker, u"кг"_s);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Недопустимая строка поиска"_s);
    EXPECT_FALSE(picker.sbSearch->isEnabled());

    SearchFor(picker, u"0"_s);  // groups have code 0; the not-defined row -1
    EXPECT_EQ(picker.vtUnits->currentItem(), picker.vtUnits->topLevelItem(1));
    SearchFor(picker, u"168"_s);
    EXPECT_EQ(CurrentCode(picker), 168);
    // The search continues below the row of 168 and finds nothing, so even a code that was found
    // before ends in the warning. It is the second message, after the one about the invalid text.
    picker.sbSearch->click();  // no further match
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Last().Text, u"Единица измерения с кодом \"168\" не найдена."_s);
    EXPECT_EQ(messages.Last().Kind, mdtWarning);
    EXPECT_FALSE(picker.sbSearch->isEnabled());

    picker.SetSearchType(stByShortTitle);
    EXPECT_EQ(picker.lbSearch->text(), u"содержит"_s);
    SearchFor(picker, u"КВТ"_s);
    EXPECT_EQ(CurrentCode(picker), 245);
    SearchFor(picker, u"ярд"_s);
    EXPECT_EQ(messages.Last().Text,
              u"Единица измерения, содержащая в условном обозначении текст \"ярд\", не найдена."_s);
    picker.FinishExecute(false, nullptr);
    // The code history is the box's items when the kind changed away from it.
    picker.SetSearchType(stByCode);
    EXPECT_EQ(picker.cbSearch->itemText(0), u"168"_s);
}

TEST_F(UnitsPickerTest, OfferedRowsFollowTheModeAndTheAllowedUnit)
{
    TfmOKEI picker(m_dictionary);
    TUnitDef current;
    current.Code = 166;
    picker.SetOnlyLookup(false);
    // The second argument limits the choice to one unit. With 166 there is the not-defined row and
    // the single group holding the kilogram.
    picker.PrepareExecute(&current, 166);
    ASSERT_EQ(picker.vtUnits->topLevelItemCount(), 2);
    EXPECT_EQ(picker.vtUnits->topLevelItem(0)->text(0), u"  --- не определена --- "_s);
    EXPECT_EQ(CurrentCode(picker), 166);
    EXPECT_EQ(picker.vtUnits->currentItem()->checkState(0), Qt::Checked);
    EXPECT_EQ(picker.vtUnits->currentItem()->text(1), u"166"_s);

    // No unit has code 999, so only the not-defined row is left.
    picker.PrepareExecute(&current, 999);
    EXPECT_EQ(picker.vtUnits->topLevelItemCount(), 1);

    // Zero means no limit: every group is offered, plus the not-defined row.
    picker.PrepareExecute(&current, 0);
    EXPECT_EQ(picker.vtUnits->topLevelItemCount(), 1 + m_dictionary.Groups().Count());
    EXPECT_EQ(CurrentCode(picker), 166);
    // Checking another row moves the choice there and clears the old one.
    QTreeWidgetItem *metre = picker.vtUnits->topLevelItem(1)->child(2);
    // Codes are shown with at least three digits, so 6 becomes 006.
    EXPECT_EQ(metre->text(1), u"006"_s);
    metre->setCheckState(0, Qt::Checked);
    EXPECT_EQ(picker.vtUnits->currentItem(), metre);
    int checked = 0;
    // The iterator also visits the rows inside the groups, so a check mark left on the kilogram
    // would make the count 2.
    for (QTreeWidgetItemIterator it(picker.vtUnits); *it; ++it)
        checked += (*it)->checkState(0) == Qt::Checked;
    EXPECT_EQ(checked, 1);

    // In lookup mode nothing can be chosen: the not-defined row and the check boxes are gone, OK
    // is off, and FinishExecute refuses even when told the dialog was accepted.
    picker.SetOnlyLookup(true);
    picker.PrepareExecute(nullptr, 0);
    EXPECT_EQ(picker.vtUnits->topLevelItemCount(), m_dictionary.Groups().Count());
    EXPECT_TRUE(picker.vtUnits->topLevelItem(3)->isExpanded());
    EXPECT_FALSE(picker.btnOK->isEnabled());
    EXPECT_EQ(picker.btnCancel->text(), u"Закрыть"_s);
    EXPECT_FALSE(picker.vtUnits->topLevelItem(0)->child(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(picker.FinishExecute(true, nullptr));
}

TEST_F(UnitsPickerTest, TheFacadeShowsThePickerModallyAndReturnsTheNotDefinedRow)
{
    // The facade is given no dictionary, unlike the pickers above, so the templates folder is set
    // before it is used.
    SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
    InstallUnitsPicker();
    TUnitsGuideDrv driver;
    TUnitDef def;
    def.Code = 168;
    bool seen = false;
    // SelectUnitData blocks while the picker is open. A timer of zero fires inside its modal loop,
    // when the picker is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TfmOKEI *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        seen = true;
        EXPECT_EQ(picker->windowTitle(), u"Справочник единиц измерения"_s);
        EXPECT_EQ(CurrentCode(*picker), 168);
        picker->vtUnits->setCurrentItem(picker->vtUnits->topLevelItem(0));
        picker->btnOK->click();
    });
    // Choosing the not-defined row still counts as a choice: the call returns true and def is
    // overwritten with code and ident -1, the row's title and empty or zero values for the rest.
    ASSERT_TRUE(driver.SelectUnitData(def, 0));
    EXPECT_TRUE(seen);
    EXPECT_EQ(def.Code, -1);
    EXPECT_EQ(def.Ident, -1);
    EXPECT_EQ(def.Title, u"  --- не определена --- "_s);
    EXPECT_EQ(def.ShortTitle, QString());
    EXPECT_EQ(def.BasicCode, 0);
    EXPECT_EQ(def.Coeff, 0.0);

    QTimer::singleShot(0, [] {
        if (auto *picker = qobject_cast<TfmOKEI *>(QApplication::activeModalWidget()))
            picker->btnCancel->click();
    });
    EXPECT_FALSE(driver.SelectUnitData(def, 0));
    // The factory and the templates folder are global, so they are put back for the tests that
    // follow.
    SetUnitsPickerFactory(nullptr);
    SetTemplatesFolder(QString());
}

} // namespace
