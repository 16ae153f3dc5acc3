// The OKVED picker: searching by code and by title on the shared table, and
// what OK and Cancel hand back.
#include "TholmirFixtures.h"

#include "OKVEDEdForms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The helpers are static so that the lambdas given to WhenModal can call them without capturing
// the fixture. Each test registers its lambda before Execute, since Execute does not return until
// the dialog is closed.
class OkvedPicker : public WizardFolder
{
protected:
    // Chooses the search field and type by keys and types the text.
    static void Search(TOkvedEdDlg *D, int Field, int Type, const QString &Text)
    {
        // Home puts the list on its first entry whatever was chosen before, so Field and Type
        // serve as the number of Down presses from there.
        auto *field = Child<QComboBox>(D, "cbSearchField");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home);
        for (int i = 0; i < Field; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        // The search type is set for title searches alone. A code search ignores the Type
        // argument.
        if (Field == sfTitle) {
            auto *type = Child<QComboBox>(D, "cbSearchType");
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Home);
            for (int i = 0; i < Type; ++i)
                QTest::keyClick(type, Qt::Key_Down);
        }
        QComboBox *search = Child<QComboBox>(D, "cbSearch");
        search->setFocus();
        // Selecting the old text makes the typed text replace it. With an empty Text nothing is
        // typed, and the call then only switches the search field.
        search->lineEdit()->selectAll();
        TypeText(search->lineEdit(), Text);
    }
    static void Find(TOkvedEdDlg *D) { QTest::mouseClick(Child<QToolButton>(D, "buSearch"), Qt::LeftButton); }
    // Reads column 0 of the current row, so the table must have one. Without a current row item()
    // returns null.
    static QString CurrentCode(TOkvedEdDlg *D)
    {
        auto *table = Child<QTableWidget>(D, "TBL");
        return table->item(table->currentRow(), 0)->text();
    }
};

TEST_F(OkvedPicker, CodeSearchLandsOnTheFirstCodeBeginningWithTheText)
{
    QString code, title;
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        // "01.1" passes over "01" and stops at "01.11". A code search starts from the top each
        // time, which is why a second press stays on the same row, unlike a title search, which
        // moves on.
        Search(D, sfCode, 0, u"01.1"_s);
        Find(D);
        EXPECT_EQ(CurrentCode(D), u"01.11"_s);
        // Pressing again does not go on to the next code.
        Find(D);
        EXPECT_EQ(CurrentCode(D), u"01.11"_s);
        Search(D, sfCode, 0, u"10"_s);
        Find(D);
        EXPECT_EQ(CurrentCode(D), u"10.11"_s);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(picker.Execute(skOKVED, code, title));
    EXPECT_EQ(code, u"10.11"_s);
    EXPECT_EQ(title, u"Переработка и консервирование мяса"_s);
    EXPECT_EQ(picker.windowTitle(), u"Справочник ОКВЭД"_s);
    EXPECT_EQ(Messages.Count(), 0);
}

// The typed word is in lower case while the titles start with a capital, so the match ignores
// case. Two titles contain it, which gives 01.11 and 01.13. The third click finds no further match
// and brings up the one message.
TEST_F(OkvedPicker, TitleSearchContainingFindsOnePerClickThenReportsTheEnd)
{
    QString code, title;
    TOkvedEdDlg picker;
    QStringList found;
    WhenModal<TOkvedEdDlg>([&found](TOkvedEdDlg *D) {
        Search(D, sfTitle, 1, u"выращивание"_s);
        for (int i = 0; i < 3; ++i) {
            Find(D);
            found << CurrentCode(D);
        }
    });
    // The lambda never presses OK, so Execute answers false and must leave code and title as they
    // were.
    EXPECT_FALSE(picker.Execute(skOKVED, code, title));
    // The third click makes a full pass and ends where the search began.
    EXPECT_EQ(found, (QStringList{u"01.11"_s, u"01.13"_s, u"01"_s}));
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Поиск завершен. Запись с заданным текстом не найдена."_s);
    // Cancel hands nothing back.
    EXPECT_TRUE(code.isEmpty());
    EXPECT_TRUE(title.isEmpty());
}

TEST_F(OkvedPicker, TitleSearchBeginningWithIgnoresTextInsideTitles)
{
    // The variables start with values so that an unwanted write on cancelling would show.
    QString code = u"10.11"_s, title = u"прежнее"_s;
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        // "культур" occurs inside the title of 01.11 but begins no title, so search type 0 finds
        // nothing and reports the end at the first click.
        Search(D, sfTitle, 0, u"культур"_s);
        Find(D);
    });
    EXPECT_FALSE(picker.Execute(skOKVED, code, title));
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Поиск завершен. Запись с заданным текстом не найдена."_s);
    EXPECT_EQ(code, u"10.11"_s);
    EXPECT_EQ(title, u"прежнее"_s);
}

TEST_F(OkvedPicker, EachSearchFieldKeepsItsOwnHistory)
{
    QString code, title;
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        Search(D, sfCode, 0, u"10"_s);
        Find(D);
        Search(D, sfTitle, 1, u"молок"_s);
        Find(D);
        auto *search = Child<QComboBox>(D, "cbSearch");
        // One entry only: the earlier code search "10" must not appear among the title searches.
        EXPECT_EQ(search->count(), 1);
        EXPECT_EQ(search->itemText(0), u"молок"_s);
        // The empty text is there just to return to the code field, whose own list must come back
        // with "10".
        Search(D, sfCode, 0, QString());
        // A failed ASSERT leaves only the lambda, not the test. It keeps itemText(0) from being
        // checked on an empty list.
        ASSERT_EQ(search->count(), 1);
        EXPECT_EQ(search->itemText(0), u"10"_s);
    });
    picker.Execute(skOKVED, code, title);
}

TEST_F(OkvedPicker, TheNextPickerOpensWhereTheLastOneLeftTheTable)
{
    QString code, title;
    {
        // The inner block destroys the first picker before the second is made. The position can
        // therefore only survive in the shared table, not in the dialog.
        TOkvedEdDlg picker;
        WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
            Search(D, sfCode, 0, u"10.5"_s);
            Find(D);
        });
        // The answer is ignored on purpose: the table keeps its place even though nothing was
        // confirmed.
        picker.Execute(skOKVED, code, title);
    }
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        EXPECT_EQ(CurrentCode(D), u"10.51"_s);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(picker.Execute(skOKVED, code, title));
    EXPECT_EQ(code, u"10.51"_s);
}

// The code column holds the widest OKVED code; the titles take the rest of
// the grid as the dialog is resized.
TEST_F(OkvedPicker, TheColumnsFollowTheDialogsWidth)
{
    QString code, title;
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        auto *table = Child<QTableWidget>(D, "TBL");
        // The expected width is measured with the table's own font, so the test holds for whatever
        // font is in use. With a code column of 70 and a viewport of 470 the titles get 470 - 70 -
        // 28 = 372.
        const int codeWidth = table->fontMetrics().horizontalAdvance(u"00.00.00"_s) + 16;
        for (const int width : {495, 800}) {
            D->resize(width, 300);
            // The resize reaches the layout and the columns through events, so these must be
            // processed before the widths are read.
            QApplication::processEvents();
            EXPECT_EQ(table->columnWidth(0), codeWidth) << width;
            EXPECT_EQ(table->columnWidth(1), table->viewport()->width() - codeWidth - 28) << width;
        }
        EXPECT_TRUE(table->item(0, 0)->textAlignment() & Qt::AlignLeft);
        QTest::mouseClick(ButtonIn(D, u"Отмена"_s), Qt::LeftButton);
    });
    EXPECT_FALSE(picker.Execute(skOKVED, code, title));
}

// The shipped classifier: every official activity, the names whole.
class ShippedOkvedPicker : public OkvedPicker
{
protected:
    // The base SetUp points the program at the small table in the temporary folder, so the shipped
    // folder has to be set after it. Clearing the cache keeps rows of the small table from being
    // served. TearDown of the base class undoes both.
    void SetUp() override
    {
        OkvedPicker::SetUp();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        dmInput().ClearCache();
    }
};

TEST_F(ShippedOkvedPicker, ARealCodeIsFoundWithItsOfficialName)
{
    QString code, title;
    TOkvedEdDlg picker;
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        Search(D, sfCode, 0, u"62.01"_s);
        Find(D);
        EXPECT_EQ(CurrentCode(D), u"62.01"_s);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    // The same picker object is executed twice in this test. Each run needs a WhenModal of its
    // own, registered before Execute.
    ASSERT_TRUE(picker.Execute(skOKVED, code, title));
    EXPECT_EQ(code, u"62.01"_s);
    EXPECT_EQ(title, u"Разработка компьютерного программного обеспечения"_s);

    // The longest official name comes back whole, to its last word.
    WhenModal<TOkvedEdDlg>([](TOkvedEdDlg *D) {
        Search(D, sfCode, 0, u"84.23.52"_s);
        Find(D);
        QTest::mouseClick(ButtonIn(D, u"OK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(picker.Execute(skOKVED, code, title));
    EXPECT_EQ(code, u"84.23.52"_s);
    // The size counts UTF-16 units. The fixture's own schema gives a title 100 characters, so a
    // name of this length is checked against the shipped table.
    EXPECT_EQ(title.size(), 422);
    EXPECT_TRUE(title.endsWith(u"комитета Российской Федерации"_s));
    EXPECT_EQ(Messages.Count(), 0);
}

} // namespace
