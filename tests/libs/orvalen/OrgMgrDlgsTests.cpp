// The enterprise list dialog and the card editor, driven by keys and clicks
// on a real enterprise file.
#include "OrvalenFixtures.h"

#include "ui/EditOrgForms.h"
#include "ui/OrgMgrDlgs.h"

#include "common/ModalDrivers.h"
#include "common/ReadOnlyFolders.h"

#include <QFileInfo>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList ListedNames(QWidget *D)
{
    QStringList names;
    auto *list = D->findChild<QTreeWidget *>(u"OrgList"_s);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

class OrgMgrDlgs : public OrvalenFolder
{
protected:
    void SetUp() override
    {
        OrvalenFolder::SetUp();
        ClearOrgManagerData(O);
    }

    // Runs the list dialog on O; Drive acts in it while it is modal.
    bool RunList(std::function<void(TOrgMgrDlg *)> Drive)
    {
        TDM dm;
        const TOrgManagerData caller = O;
        TOrgMgrDlg dialog(dm, caller);
        WhenModal<TOrgMgrDlg>(std::move(Drive));
        return dialog.Execute(O);
    }

    // Chooses a search field in the combo by keys, from the empty item.
    static void ChooseSearchField(TOrgMgrDlg *D, int Index)
    {
        auto *combo = D->findChild<QComboBox *>(u"FindWhat"_s);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < Index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }

    TOrgManagerData O;
};

// The whole road of a new enterprise: "Добавить...", a short title, OK; the
// list shows it at once and the file holds it when the list is accepted.
TEST_F(OrgMgrDlgs, AddingAnEnterpriseStoresAndListsIt)
{
    WritePersons({{3, u"Альфа"_s}, {7, u"Бета"_s}});
    const bool accepted = RunList([](TOrgMgrDlg *d) {
        WhenModal<TEditOrgDlg>([](TEditOrgDlg *e) {
            EXPECT_EQ(e->windowTitle(), u"Добавление нового предприятия"_s);
            TypeText(QApplication::focusWidget(), u"Гамма"_s);
            QTest::mouseClick(Button(e, u"OK"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Button(d, u"Добавить..."_s), Qt::LeftButton);
        EXPECT_EQ(ListedNames(d), (QStringList{u"Альфа"_s, u"Бета"_s, u"Гамма"_s}));
        EXPECT_EQ(d->findChild<QTreeWidget *>(u"OrgList"_s)->currentItem()->text(0), u"Гамма"_s);
        QTest::mouseClick(Button(d, u"OK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(O.iOrgID, 8);
    EXPECT_EQ(O.szOrgName.Get(), u"Гамма"_s);
    const std::vector<TDataRow> stored = StoredPersons();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].at(lpIdPerson).toInt(), 8);
    EXPECT_EQ(stored[2].at(lpShortTitle).toString(), u"Гамма"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

// Another copy of the program adds an enterprise while the list is open: the
// list shows it, and accepting the list keeps it beside the one added here.
TEST_F(OrgMgrDlgs, TheListShowsWhatAnotherCopySavesAndKeepsIt)
{
    WritePersons({{3, u"Альфа"_s}});
    const bool accepted = RunList([this](TOrgMgrDlg *d) {
        {
            TDM other;
            const qint32 id = other.GetNewID();
            other.StoreRow(PersonRow({id, u"Чужое"_s}));
            ASSERT_TRUE(other.SaveChanges());
        }
        EXPECT_TRUE(QTest::qWaitFor([d] { return ListedNames(d).contains(u"Чужое"_s); }, 5000))
            << ListedNames(d).join(u", "_s).toStdString();
        WhenModal<TEditOrgDlg>([](TEditOrgDlg *e) {
            TypeText(QApplication::focusWidget(), u"Своё"_s);
            QTest::mouseClick(Button(e, u"OK"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Button(d, u"Добавить..."_s), Qt::LeftButton);
        QTest::mouseClick(Button(d, u"OK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(O.iOrgID, 5);
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{3, 4, 5}));
    EXPECT_EQ(m_messages.Count(), 0);
}

// The card shows the territory by the first five digits of its code with
// their title, and long classifier names from their start, each whole in its
// tooltip.
TEST_F(OrgMgrDlgs, TheCardShowsTheTerritorysDistrictAndNamesFromTheirStart)
{
    TDataRow row = PersonRow({1, u"Альфа"_s, {}, {}, u"16"_s, {}, {}, {}, {}, u"01.11"_s});
    row[lpOKATO] = u"46204501000"_s;
    row[lpOPF] = u"12300"_s;
    TDataFile(PersonFile(), TDataFile::dmWrite).ReplaceRows(kLPersonTable, {row});
    RunList([](TOrgMgrDlg *d) {
        const auto field = [d](const QString &Text) -> QLineEdit * {
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                if (e->text() == Text)
                    return e;
            return nullptr;
        };
        EXPECT_NE(field(u"46204"_s), nullptr);
        EXPECT_NE(field(u"Волоколамский район"_s), nullptr);
        EXPECT_EQ(field(u"46204501000"_s), nullptr);
        EXPECT_EQ(field(u"Волоколамск"_s), nullptr);
        for (const QString &name : {u"Общества с ограниченной ответственностью"_s, u"Выращивание зерновых культур"_s,
                                    u"Частная собственность"_s}) {
            QLineEdit *title = field(name);
            ASSERT_NE(title, nullptr) << "no field shows " << name.toStdString();
            EXPECT_EQ(title->cursorPosition(), 0) << name.toStdString();
            EXPECT_EQ(title->toolTip(), name);
        }
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
    });
}

// A list changed in a folder that cannot be written: closing says so and
// asks; "Нет" keeps the list open, "Да" leaves it, the file as it was.
TEST_F(OrgMgrDlgs, AListThatCannotBeSavedCanStillBeClosed)
{
    WritePersons({{1, u"Альфа"_s}, {2, u"Бета"_s}});
    TReadOnlyFolder readOnly(QFileInfo(PersonFile()).absolutePath());
    if (!readOnly.Made())
        GTEST_SKIP() << "neither the permissions nor the immutable attribute keep this user out of a folder here";
    m_messages.Answer(mrYes); // delete "Альфа"
    m_messages.Answer(mrOk);  // the failed save
    m_messages.Answer(mrNo);  // stay
    m_messages.Answer(mrOk);  // the failed save again
    m_messages.Answer(mrYes); // leave unsaved
    EXPECT_FALSE(RunList([this](TOrgMgrDlg *d) {
        QTest::mouseClick(Button(d, u"Удалить..."_s), Qt::LeftButton);
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_messages.Count(), 3);
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
    }));
    ASSERT_EQ(m_messages.Count(), 5);
    EXPECT_TRUE(m_messages.Messages()[1].Text.contains(u"доступна только для чтения"_s));
    EXPECT_EQ(m_messages.Last().Text, u"Изменения списка предприятий не сохранены. Закрыть список без их сохранения?"_s);
    readOnly.Release();
    EXPECT_EQ(StoredIDs(), (std::vector<qint32>{1, 2}));
}

TEST_F(OrgMgrDlgs, SearchNarrowsTheListAndStopsAdding)
{
    WritePersons({{1, u"Альфа"_s, u"7701"_s, {}, {}, {}, {}, {}, u"Петрова"_s, u"01.11"_s},
                  {2, u"Бета"_s, u"5077"_s, {}, {}, {}, {}, {}, {}, u"02"_s},
                  {3, u"Гамма"_s, u"5001"_s, {}, {}, {}, {}, u"Петров"_s}});
    RunList([this](TOrgMgrDlg *d) {
        QPushButton *add = Button(d, u"Добавить..."_s);
        struct Case {
            int Field;
            QString Text;
            QStringList Listed;
        } cases[] = {
            {6, u"77"_s, {u"Альфа"_s, u"Бета"_s}},           // ИНН
            {4, u"петрова"_s, {u"Альфа"_s}},                  // Гл. бухгалтер: the chief accountant
            {3, u"петров"_s, {u"Гамма"_s}},                   // Руководитель
            {8, u"лесо"_s, {u"Бета"_s}},                      // Деятельность: the activity's title ...
            {8, u"01.1"_s, {u"Альфа"_s}},                     // ... or its code
        };
        for (const Case &c : cases) {
            ChooseSearchField(d, c.Field);
            QWidget *edit = QApplication::focusWidget();
            ASSERT_EQ(edit, d->findChild<QLineEdit *>(u"FindText"_s));
            TypeText(edit, c.Text);
            // Enter searches and never closes the list.
            QTest::keyClick(edit, Qt::Key_Return);
            ASSERT_TRUE(d->isVisible());
            EXPECT_EQ(ListedNames(d), c.Listed) << c.Field << ' ' << c.Text.toStdString();
            EXPECT_FALSE(add->isEnabled());
        }
        ChooseSearchField(d, 0);
        EXPECT_EQ(ListedNames(d).size(), 3);
        EXPECT_TRUE(add->isEnabled());
    });
}

// In close-as-cancel mode "Отмена" keeps the file as it was, also after the
// last enterprise was deleted; in the other mode every close saves.
TEST_F(OrgMgrDlgs, CancelNeverSavesInCloseAsCancelMode)
{
    WritePersons({{1, u"Альфа"_s}});
    O.OrgButtons = {obVarOpen, obVarCreate, obCloseAsCancel};
    m_messages.Answer(mrYes);
    EXPECT_FALSE(RunList([](TOrgMgrDlg *d) {
        QTest::mouseClick(Button(d, u"Удалить..."_s), Qt::LeftButton);
        EXPECT_TRUE(ListedNames(d).isEmpty());
        EXPECT_FALSE(Button(d, u"OK"_s)->isEnabled());
        QTest::mouseClick(Button(d, u"Отмена"_s), Qt::LeftButton);
    }));
    EXPECT_EQ(StoredIDs(), std::vector<qint32>{1});

    O.OrgButtons = {obVarOpen, obVarCreate};
    m_messages.Answer(mrYes);
    EXPECT_FALSE(RunList([](TOrgMgrDlg *d) {
        EXPECT_FALSE(Button(d, u"&Открыть вариант..."_s)->isVisible());
        QTest::mouseClick(Button(d, u"Удалить..."_s), Qt::LeftButton);
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
    }));
    EXPECT_TRUE(StoredIDs().empty());
}

// Changing keeps the number (variants refer to it) and what the card does not show anew.
TEST_F(OrgMgrDlgs, ChangingAnEnterpriseKeepsItsNumberAndWebAddress)
{
    WritePersons({{5, u"Альфа"_s, u"7701"_s, {}, u"16"_s, u"www.alfa.ru"_s}});
    RunList([](TOrgMgrDlg *d) {
        WhenModal<TEditOrgDlg>([](TEditOrgDlg *e) {
            EXPECT_EQ(e->windowTitle(), u"Изменение предприятия"_s);
            EXPECT_EQ(e->findChild<QLineEdit *>(u"URL"_s)->text(), u"www.alfa.ru"_s);
            // The activity is chosen in its picker, by the code typed there.
            WhenModal<QDialog>([](QDialog *p) {
                auto *search = p->findChild<QLineEdit *>(u"SearchEd"_s);
                QTest::mouseClick(search, Qt::LeftButton);
                TypeText(search, u"02"_s);
                QTest::mouseClick(Button(p, u"OK"_s), Qt::LeftButton);
            });
            QTest::mouseClick(e->findChild<QToolButton *>(u"OKVEDButton"_s), Qt::LeftButton);
            EXPECT_EQ(e->OKVEDID(), u"02"_s);
            QTest::mouseClick(Button(e, u"OK"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Button(d, u"Изменить..."_s), Qt::LeftButton);
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
    });
    const std::vector<TDataRow> stored = StoredPersons();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at(lpIdPerson).toInt(), 5);
    EXPECT_EQ(stored[0].at(lpURL).toString(), u"www.alfa.ru"_s);
    EXPECT_EQ(stored[0].at(lpKFS).toString(), u"16"_s);
    EXPECT_EQ(stored[0].at(lpOKVED).toString(), u"02"_s);
}

// Each address type keeps what was typed for it while the user switches between them.
TEST_F(OrgMgrDlgs, AddressesOfEachTypeReachTheirColumns)
{
    WritePersons({});
    RunList([](TOrgMgrDlg *d) {
        WhenModal<TEditOrgDlg>([](TEditOrgDlg *e) {
            TypeText(QApplication::focusWidget(), u"Альфа"_s);
            auto *type = e->findChild<QComboBox *>();
            auto *address = e->findChild<QPlainTextEdit *>(u"Address"_s);
            EXPECT_EQ(type->currentText(), u"Юридический"_s);
            address->setFocus();
            TypeText(address, u"Москва, Тверская, 1"_s);
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Home); // Фактический, and on to its address
            EXPECT_EQ(QApplication::focusWidget(), address);
            EXPECT_TRUE(address->toPlainText().isEmpty());
            TypeText(address, u"Склад"_s);
            QTest::keyClick(type, Qt::Key_Down);
            EXPECT_EQ(address->toPlainText(), u"Москва, Тверская, 1"_s);
            QTest::mouseClick(Button(e, u"OK"_s), Qt::LeftButton);
        });
        QTest::mouseClick(Button(d, u"Добавить..."_s), Qt::LeftButton);
        QTest::mouseClick(Button(d, u"Закрыть"_s), Qt::LeftButton);
    });
    const std::vector<TDataRow> stored = StoredPersons();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at(lpLegalAddr).toString(), u"Москва, Тверская, 1"_s);
    EXPECT_EQ(stored[0].at(lpFactAddr).toString(), u"Склад"_s);
    EXPECT_TRUE(stored[0].at(lpPostAddr).toString().isEmpty());
}

// ---- the card editor --------------------------------------------------------------------------

class EditOrgForm : public OrvalenFolder
{
protected:
    void SetUp() override
    {
        OrvalenFolder::SetUp();
        ClearOrgManagerData(Caller);
    }
    TOrgManagerData Caller;
};

TEST_F(EditOrgForm, NewCardStartsFromTheCallerAndRefusesARepeatedTitle)
{
    WritePersons({{1, u"Альфа"_s}});
    Caller.szOrgName.Set(u"Альфа"_s);
    Caller.szOrgINN.Set(u"7701"_s);
    Caller.nOKFS = 16;
    TDM dm;
    TEditOrgDlg editor(dm, Caller);
    WhenModal<TEditOrgDlg>([this](TEditOrgDlg *e) {
        EXPECT_EQ(e->INN(), u"7701"_s);
        EXPECT_EQ(e->KFSID(), u"16"_s);
        QPushButton *ok = Button(e, u"OK"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(m_messages.Last().Text, u"Повтор краткого названия \"Альфа\""_s);

        // Without any name the card cannot be kept.
        auto *shortTitle = e->findChild<QLineEdit *>(u"ShortTitle"_s);
        shortTitle->setFocus();
        QTest::keyClick(shortTitle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shortTitle, Qt::Key_Backspace);
        auto *fullTitle = e->findChild<QPlainTextEdit *>(u"FullTitle"_s);
        EXPECT_TRUE(ok->isEnabled());
        fullTitle->setFocus();
        QTest::keyClick(fullTitle, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(fullTitle, Qt::Key_Backspace);
        EXPECT_FALSE(ok->isEnabled());

        // Enter walks on from the short title; the card stays open.
        TypeText(shortTitle, u"Бета"_s);
        shortTitle->setFocus();
        QTest::keyClick(shortTitle, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), fullTitle);
        ASSERT_TRUE(e->isVisible());

        // E-mail and web address take what the table stores: 128 characters.
        auto *email = e->findChild<QLineEdit *>(u"EMail"_s);
        TypeText(email, QString(130, u'a'));
        EXPECT_EQ(email->text().size(), 128);
        EXPECT_EQ(e->findChild<QLineEdit *>(u"URL"_s)->maxLength(), 128);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(editor.Execute(TEditOrgDlg::emAdd));
    EXPECT_EQ(editor.PersonID(), 2);
    EXPECT_EQ(editor.ShortTitle(), u"Бета"_s);
}

} // namespace
