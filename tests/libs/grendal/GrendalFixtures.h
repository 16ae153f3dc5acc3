#pragma once
// libGrendal.so loaded as the program loads it (by absolute path from the
// build's program folder) and initialised, a partner list built by the test,
// the record the program hands over, and a scripted message service.
// Dialogs are driven through the keys and clicks a user would give them.

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "partners/CustomerDirectoryBinders.h"

#include <QCheckBox>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

inline TPartnerDef Partner(qint32 Id, const QString &Name, std::initializer_list<TPartnerFlag> Flags = {psCustomer})
{
    TPartnerDef def;
    InitPartnerDef(def);
    def.PartnerId = Id;
    def.Name = Name;
    for (TPartnerFlag f : Flags)
        def.Flags.Include(f);
    return def;
}

inline void Click(QWidget *W, const QString &Caption)
{
    QTest::mouseClick(ButtonIn(W, Caption), Qt::LeftButton);
}

// The texts of the directory's rows, top to bottom.
inline QStringList Rows(QDialog *D)
{
    QStringList rows;
    auto *list = Child<QTreeWidget>(D, "lbCustomers");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

// Clicks the directory's row of that text.
inline void ClickRow(QDialog *D, const QString &Text)
{
    auto *list = Child<QTreeWidget>(D, "lbCustomers");
    const auto found = list->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << Text.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

inline QStringList Texts(QListWidget *List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->item(i)->text();
    return texts;
}

class GrendalHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_library.setFileName(QStringLiteral(DRAVENT_LIBRARY_DIR "/libGrendal.so"));
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        InitDll = reinterpret_cast<TInitDLLProc>(m_library.resolve(kInitDLLEntry));
        Choice = reinterpret_cast<TChoiceCustomersProc>(m_library.resolve(kChoiceCustomersEntry));
        Select = reinterpret_cast<TSelectCustomersToItemProc>(m_library.resolve(kSelectCustomersToItemEntry));
        ASSERT_TRUE(InitDll && Choice && Select);
        EXPECT_EQ(m_library.resolve(kLinkPartnersToDBEntry), nullptr);
        TZorvProjectInfoStruct info;
        ClearZorvProjectInfoStruct(info);
        info.nZorvID = kZorvProductCode;
        info.nProgState = kZorvProgState;
        info.strHLPFile = "Dravent.hlp";
        ASSERT_TRUE(InitDll(&info));
        ClearSelectCustomers(Customers);
        Customers.OrgId = 3;
        Customers.OrgName = u"Альфа";
        Customers.PrjId = 12;
        Customers.CalcType = etPRODUCTION;
        Customers.PartnerList = &Partners;
        ClearSelectCustomersForItem(Item);
        Item.ItemId = 12001;
        Item.Name = u"Изделие";
        Item.Status = psCustomer;
    }
    void TearDown() override
    {
        FreeSelectedPartners(&Chosen);
        // Nothing the library made outlives its call.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }

    void AddPartners(std::initializer_list<TPartnerDef> Defs)
    {
        for (const TPartnerDef &def : Defs)
            Partners.AddCopy(def);
    }

    TInitDLLProc InitDll = nullptr;
    TChoiceCustomersProc Choice = nullptr;
    TSelectCustomersToItemProc Select = nullptr;
    TPartnersList Partners;
    TSelectCustomers Customers{};
    TSelectCustomersForItem Item{};
    TSelectedPartnerList Chosen;
    ScriptedMessageService Messages;

private:
    QLibrary m_library;
};
