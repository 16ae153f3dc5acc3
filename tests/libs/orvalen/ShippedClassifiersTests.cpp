// The classifiers the build ships (the official lists): cards written with
// the codes of the short lists shipped before keep their codes and read the
// official titles, and the code picker finds a real code as it is typed.
#include "OrvalenFixtures.h"

#include "ui/OKONXEdForms.h"

#include "common/ModalDrivers.h"
#include "shell/ClassifierTables.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class ShippedClassifiers : public OrvalenFolder
{
protected:
    void SetUp() override
    {
        OrvalenFolder::SetUp();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        dmInput().ClearCache();
    }
    void TearDown() override
    {
        dmInput().ClearCache();
        OrvalenFolder::TearDown();
    }
};

struct TStoredCode {
    TLPersonField Field;
    const char16_t *Code;
    const char16_t *Title; // the official title
};

// Every code of the short lists the program shipped before, as cards may hold
// them, with its title in the official list. The titles of OPF 12200, 14100,
// 65242 and KFS 23, 34 differ from what those lists said: the codes are the
// official ones, and so is what they mean.
const TStoredCode kStoredCodes[] = {
    {lpKFS, u"10", u"РОССИЙСКАЯ СОБСТВЕННОСТЬ"},
    {lpKFS, u"11", u"Государственная собственность"},
    {lpKFS, u"12", u"Федеральная собственность"},
    {lpKFS, u"13", u"Собственность субъектов Российской Федерации"},
    {lpKFS, u"14", u"Муниципальная собственность"},
    {lpKFS, u"16", u"Частная собственность"},
    {lpKFS, u"23", u"Собственность иностранных юридических лиц"},
    {lpKFS, u"34", u"Совместная частная и иностранная собственность"},
    {lpOPF, u"12200", u"Акционерные общества"},
    {lpOPF, u"12247", u"Публичные акционерные общества"},
    {lpOPF, u"12267", u"Непубличные акционерные общества"},
    {lpOPF, u"12300", u"Общества с ограниченной ответственностью"},
    {lpOPF, u"14100", u"Сельскохозяйственные производственные кооперативы"},
    {lpOPF, u"50102", u"Индивидуальные предприниматели"},
    {lpOPF, u"65242", u"Государственные унитарные предприятия субъектов Российской Федерации"},
    {lpOKATO, u"46000000000", u"Московская область"},
    {lpOKATO, u"45000000000", u"Город Москва столица Российской Федерации город федерального значения"},
    {lpOKVED, u"01.11.11", u"Выращивание пшеницы"},
    {lpOKVED, u"47.11", u"Торговля розничная преимущественно пищевыми продуктами, включая напитки, и табачными "
                        u"изделиями в неспециализированных магазинах"},
    {lpOKVED, u"62.01", u"Разработка компьютерного программного обеспечения"},
    {lpOKVED, u"86.10", u"Деятельность больничных организаций"},
};

TEST_F(ShippedClassifiers, CardsWithTheFormerSampleCodesOpenWithTheSameCodesAndTheOfficialTitles)
{
    WritePersons({});
    TDM dm;
    for (const TStoredCode &c : kStoredCodes) {
        const QString code = QString::fromUtf16(c.Code);
        const QString title =
            c.Field == lpKFS     ? dm.GetKFSTitle(code)
            : c.Field == lpOPF   ? dm.GetOPFTitle(code)
            : c.Field == lpOKATO ? dm.GetOKATOTitle(code)
                                 : dm.GetOKVEDTitle(code);
        EXPECT_EQ(title, QString::fromUtf16(c.Title)) << code.toStdString();
    }

    // A card saved with those codes answers them unchanged, with the official titles.
    TDataRow row(lpFieldCount);
    row[lpIdPerson] = 3;
    row[lpShortTitle] = u"Прежняя карточка"_s;
    row[lpKFS] = u"34"_s;
    row[lpOPF] = u"12200"_s;
    row[lpOKVED] = u"47.11"_s;
    row[lpOKATO] = u"46000000000"_s;
    {
        TDataFile file(PersonFile(), TDataFile::dmWrite);
        file.ReplaceRows(kLPersonTable, {row});
    }
    TDM reread;
    TOrgManagerData O;
    ClearOrgManagerData(O);
    TAdditionalOrgManagerInfo card;
    InitAdditionalOrgManagerInfo(card);
    O.pReserved = &card;
    O.iOrgID = 3;
    ASSERT_TRUE(reread.GetEnterpriseInfo(O));
    EXPECT_EQ(O.nOKFS, 34);
    EXPECT_EQ(O.szKFSTitle.Get(), u"Совместная частная и иностранная собственность"_s);
    EXPECT_EQ(O.nOPF, 12200);
    EXPECT_EQ(O.szOPFTitle.Get(), u"Акционерные общества"_s);
    EXPECT_EQ(O.szOKVED.Get(), u"47.11"_s);
    EXPECT_EQ(card.szOKVED.Get(), u"47.11"_s);
    EXPECT_EQ(card.szOKATO.Get(), u"46000000000"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ShippedClassifiers, ThePickerFindsARealCodeAsItIsTyped)
{
    WritePersons({});
    TDM dm;
    EXPECT_EQ(dm.Classifier(TClassifierKind::OKVED).Rows.size(), 3090u);
    EXPECT_EQ(dm.Classifier(TClassifierKind::OPF).Rows.size(), 124u);
    EXPECT_EQ(dm.Classifier(TClassifierKind::KFS).Rows.size(), 33u);
    EXPECT_EQ(dm.OKATORows().size(), 87u);

    const auto typeAndRead = [&dm](TSelectKind Kind, const QString &Typed) {
        TOKONXEdDlg picker(dm);
        picker.SetSelectKind(Kind);
        QString shown;
        WhenModal<TOKONXEdDlg>([&](TOKONXEdDlg *p) {
            auto *search = p->findChild<QLineEdit *>(u"SearchEd"_s);
            QTest::mouseClick(search, Qt::LeftButton);
            TypeText(search, Typed);
            QTreeWidgetItem *item = p->findChild<QTreeWidget *>(u"CodeList"_s)->currentItem();
            shown = item ? item->text(1) : QString();
            QTest::mouseClick(p->findChildren<QPushButton *>().front(), Qt::LeftButton);
        });
        EXPECT_TRUE(picker.Execute());
        EXPECT_EQ(picker.SelectID(), Typed);
        return shown;
    };
    EXPECT_EQ(typeAndRead(skOKVED, u"62.01"_s), u"Разработка компьютерного программного обеспечения"_s);
    EXPECT_EQ(typeAndRead(skOPF, u"12300"_s), u"Общества с ограниченной ответственностью"_s);
    EXPECT_EQ(typeAndRead(skKFS, u"16"_s), u"Частная собственность"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
