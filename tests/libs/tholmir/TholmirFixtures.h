/*
 * Gives the wizard tests a private world that is set up before each test and taken down after it.
 * SetUp writes the classifier into a temporary folder, then redirects the process-wide settings
 * for templates folder, clock and library folder, and fills the stub's enterprises. Those settings
 * outlive a test, so TearDown has to put them back and drop the cached tables. Derived fixtures
 * must call SetUp of this class first and TearDown last.
 */
#pragma once
// A program folder of its own for each wizard test: Templates/OKVED.dbf with
// a handful of activities, the stand-in organisation manager as the library
// beside the program (two enterprises: 5 with OKVED 01.41, 6 with 10.11), a
// scripted message service and a clock fixed on 12 December 2025.

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"
#include "core/Cp1251.h"
#include "core/DateSerials.h"
#include "shell/ClassifierTables.h"
#include "shell/ReferenceFolders.h"
#include "stubs/StubLibraries.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The order of the rows is part of the tests: they expect 01.11 at record 1 and 10.51 at record 5,
// and one replaces row 3. The list is shared and constant, so a test that needs other rows works
// on a copy.
inline const QList<std::pair<QString, QString>> &OkvedFixture()
{
    static const QList<std::pair<QString, QString>> rows = {
        {u"01"_s, u"Растениеводство и животноводство"_s},
        {u"01.11"_s, u"Выращивание зерновых культур"_s},
        {u"01.13"_s, u"Выращивание овощей"_s},
        {u"01.41"_s, u"Разведение молочного крупного рогатого скота"_s},
        {u"10.11"_s, u"Переработка и консервирование мяса"_s},
        {u"10.51"_s, u"Производство молока"_s},
    };
    return rows;
}

// The numbers are derived from ID: 5 gives the INN "77010005" and the OKVED id 105. Result is
// preset to omrSelect, so the record reads as a confirmed choice.
inline TOrgManagerData Enterprise(qint32 ID, const QString &Name, const QString &Okved)
{
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = ID;
    O.szOrgName.Set(Name);
    O.szOrgINN.Set(u"7701000"_s + QString::number(ID));
    O.szOKVED.Set(Okved);
    O.iOKVED = 100 + ID;
    O.Result = omrSelect;
    return O;
}

class WizardFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Templates"_s));
        SetTemplatesFolder(m_dir.path() + u"/Templates"_s);
        WriteOkved(OkvedFixture());
        // The source reads Today at each call, so a test can move the clock by assigning the
        // member. It captures this, and TearDown must remove it before the fixture is destroyed.
        SetCurrentDateSource([this] { return Today; });
        SetLibraryFolder(StubLibraryFolder("complete"));
        TOrvalenStub &stub = OrvalenStub();
        stub.EnterpriseCount = 2;
        stub.Enterprises[0] = Enterprise(5, u"Агрофирма"_s, u"01.41"_s);
        stub.Enterprises[1] = Enterprise(6, u"Мясокомбинат"_s, u"10.11"_s);
        Orvalen = &stub;
    }
    void TearDown() override
    {
        SetLibraryFolder(QString());
        SetCurrentDateSource({});
        SetTemplatesFolder(QString());
        dmInput().ClearCache();
    }

    void WriteOkved(const QList<std::pair<QString, QString>> &Rows)
    {
        QFile schema(m_dir.path() + u"/Templates/OKVED.SCH"_s);
        ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
        // The schema lays out fixed columns: CODE takes 8 characters from offset 0, TITLE 100 from
        // offset 8. The padding of the rows written below must agree with it.
        schema.write("[OKVED]\r\nFILETYPE=FIXED\r\nCHARSET=ANSI\r\nFIELD1=CODE,CHAR,8,0,0\r\n"
                     "FIELD2=TITLE,CHAR,100,0,8\r\n");
        QFile data(m_dir.path() + u"/Templates/OKVED.dbf"_s);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        // Cp1251 uses one byte per character, so padding before encoding keeps the offsets right.
        // "01" becomes 8 bytes, and a title of up to 100 characters makes a row of 110 bytes with
        // its line end.
        for (const auto &[code, title] : Rows)
            data.write(Cp1251::Encode(code.leftJustified(8) + title.leftJustified(100)) + "\r\n");
        // A test may call this again after SetUp, and rows read earlier would otherwise still be
        // used.
        dmInput().ClearCache();
    }

    QDate Today{2025, 12, 12};
    ScriptedMessageService Messages;
    // Points at the stub shared by all tests and does not own it. SetUp fills its enterprises anew
    // each time.
    TOrvalenStub *Orvalen = nullptr;

private:
    QTemporaryDir m_dir;
};
