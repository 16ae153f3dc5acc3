/*
 * Builds on disk the world a dialog or data test runs in, then reads back what the tested code
 * stored there. The fixture points the program's data and template folders at a temporary
 * directory and fills the classifiers before the test body starts. A test describes its
 * enterprises as short records, which become full table rows in the person file. Reading back
 * opens that file anew, so expectations check what was saved, not what a dialog still holds in
 * memory.
 */
#pragma once
// A program folder of its own for each test: Variants/LPerson.dbs with the
// enterprises the test names, and Templates/ with small classifiers: forms of
// ownership, legal forms, a region with two districts and a town, and a few
// kinds of activity.

#include "EnterpriseTables.h"

#include "common/ScriptedMessageService.h"
#include "core/Cp1251.h"
#include "shell/DataStores.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// An enterprise row; every field not named is empty.
struct TPersonFixture {
    // Tests fill these members by position, with {} for a skipped one, so a new member belongs at
    // the end: {3, u"Альфа"_s} sets only ID and ShortTitle.
    qint32 ID;
    QString ShortTitle = {};
    QString INN = {};
    QString OKPO = {};
    QString KFS = {};
    QString URL = {};
    QString FullTitle = {};
    QString Boss = {};
    QString Accnt = {};
    QString OKVED = {};
};

// The row has a cell for every column, so a test can add one that has no member here, such as
// lpOKATO, to the result.
inline TDataRow PersonRow(const TPersonFixture &P)
{
    TDataRow row(lpFieldCount);
    row[lpIdPerson] = P.ID;
    const std::pair<TLPersonField, QString> texts[] = {
        {lpShortTitle, P.ShortTitle}, {lpINN, P.INN},         {lpOKPO, P.OKPO},   {lpKFS, P.KFS},
        {lpURL, P.URL},               {lpFullTitle, P.FullTitle}, {lpBoss, P.Boss}, {lpAccnt, P.Accnt},
        {lpOKVED, P.OKVED}};
    // An empty text leaves its cell as the row constructor made it, instead of storing an empty
    // string.
    for (const auto &[field, text] : texts)
        if (!text.isEmpty())
            row[field] = text;
    return row;
}

// The push button of a dialog with that caption.
inline QPushButton *Button(QWidget *D, const QString &Caption)
{
    // The caption must match whole, ampersand and dots included, as in "&Открыть вариант...".
    for (QPushButton *b : D->findChildren<QPushButton *>())
        if (b->text() == Caption)
            return b;
    // ADD_FAILURE records the failure without leaving the test, so the caller gets a null pointer.
    ADD_FAILURE() << "no button " << Caption.toStdString();
    return nullptr;
}

class OrvalenFolder : public ::testing::Test
{
protected:
    // Derived fixtures call this first; one of them then replaces the templates folder with its
    // own.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Variants"_s));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"Templates"_s));
        SetUserDataFolder(m_dir.path());
        SetTemplatesFolder(m_dir.path() + u"/Templates"_s);
        WriteClassifiers();
    }
    void TearDown() override
    {
        // The folder settings outlive the fixture, while the directory is removed with m_dir, so
        // its path is withdrawn here.
        SetUserDataFolder(QString());
        SetTemplatesFolder(QString());
    }

    QString PersonFile() const { return m_dir.path() + u"/Variants/LPerson.dbs"_s; }
    QString TemplatesFile(const QString &Name) const { return m_dir.path() + u"/Templates/"_s + Name; }

    void WritePersons(std::initializer_list<TPersonFixture> Persons)
    {
        std::vector<TDataRow> rows;
        for (const TPersonFixture &p : Persons)
            rows.push_back(PersonRow(p));
        TDataFile file(PersonFile(), TDataFile::dmWrite);
        file.ReplaceRows(kLPersonTable, rows);
    }

    std::vector<TDataRow> StoredPersons() const
    {
        TDataFile file(PersonFile(), TDataFile::dmRead);
        return file.ReadRows(kLPersonTable);
    }

    // Keeps the stored row order, so comparisons with a list check order as well as content.
    std::vector<qint32> StoredIDs() const
    {
        std::vector<qint32> ids;
        for (const TDataRow &row : StoredPersons())
            ids.push_back(row.at(lpIdPerson).toInt());
        return ids;
    }

    // Answers are queued before the dialog runs and used in turn.
    ScriptedMessageService m_messages;

private:
    void WriteClassifiers()
    {
        const auto codes = [this](const QString &Name, const TDataTable &Table,
                                  std::initializer_list<std::pair<QString, QString>> Rows) {
            std::vector<TDataRow> rows;
            for (const auto &[code, title] : Rows)
                rows.push_back({code, title});
            TDataFile file(TemplatesFile(Name), TDataFile::dmWrite);
            file.ReplaceRows(Table, rows);
        };
        codes(u"KFS.dbs"_s, kKFSTable,
              {{u"12"_s, u"Федеральная собственность"_s}, {u"05"_s, u"Иностранная собственность"_s},
               {u"16"_s, u"Частная собственность"_s}});
        codes(u"OPF.dbs"_s, kOPFTable,
              {{u"12300"_s, u"Общества с ограниченной ответственностью"_s},
               {u"12267"_s, u"Публичные акционерные общества"_s}});
        // Cells are row number, code, title and parent's row number, 0 at the top: 5 lies under 4,
        // and 4 under 2.
        std::vector<TDataRow> okato = {
            {1, u"45000000000"_s, u"Город Москва"_s, 0},
            {2, u"46000000000"_s, u"Московская область"_s, 0},
            {3, u"46202000000"_s, u"Балашихинский район"_s, 2},
            {4, u"46204000000"_s, u"Волоколамский район"_s, 2},
            {5, u"46204501000"_s, u"Волоколамск"_s, 4},
        };
        TDataFile file(TemplatesFile(u"OKATO.dbs"_s), TDataFile::dmWrite);
        file.ReplaceRows(kOKATOTable, okato);

        const std::pair<const char *, QString> okved[] = {
            {"01", u"Растениеводство и животноводство"_s},
            {"01.1", u"Выращивание однолетних культур"_s},
            {"01.11", u"Выращивание зерновых культур"_s},
            {"02", u"Лесоводство и лесозаготовки"_s},
            {"05.10", u"Добыча угля"_s},
        };
        QByteArray data;
        // Encoding comes before padding, so widths count bytes: 8 + 64 + 2 for the line end gives
        // 74 per record. leftJustified does not cut longer text, so a title must fit in 64.
        for (const auto &[code, title] : okved)
            data += QByteArray(code).leftJustified(8, ' ') + Cp1251::Encode(title).leftJustified(64, ' ') + "\r\n";
        QFile dbf(TemplatesFile(u"OKVED.dbf"_s));
        ASSERT_TRUE(dbf.open(QIODevice::WriteOnly));
        dbf.write(data);
        QFile sch(TemplatesFile(u"OKVED.SCH"_s));
        ASSERT_TRUE(sch.open(QIODevice::WriteOnly));
        // Sizes 8 and 64 and the title's offset 8 must agree with the padding above.
        sch.write("[OKVED]\r\nFILETYPE=FIXED\r\nCHARSET=ANSI\r\nFIELD1=CODE,CHAR,8,0,0\r\nFIELD2=TITLE,CHAR,64,0,8\r\n");
    }

    QTemporaryDir m_dir;
};
