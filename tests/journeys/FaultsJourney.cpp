// Journey 6, faults the user meets: a damaged variant file in the list is
// named in one warning, the other variants open, and the user deletes it
// from the delete dialog's list; a save into a folder the
// program may not write reports it and keeps the variant open and modified;
// a library missing from the program folder gives its message and the
// program goes on.
#include "JourneyHarness.h"

#include "common/ReadOnlyFolders.h"

#include "core/LibraryLoaders.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/MainForms.h"
#include "shell/ui/VariantDlgs.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/BalanceForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QToolButton>
#include <QTreeWidget>

#include <iostream>

namespace {

class FaultsJourney : public JourneyTest
{
protected:
    void TearDown() override
    {
        // The folder the journey made unwritable is given back for the clean-up.
        MakeVariantsFolderWritable();
        SetLibraryFolder(QString());
        JourneyTest::TearDown();
    }
    QString VariantsFolderPath() const { return Root() + QStringLiteral("/Variants"); }

    // A yearly fact variant of the current enterprise with fixed assets typed
    // into its balance, saved; its number.
    qint32 SavedVariant(const QString &Name, const QString &Figure)
    {
        TProject *v = NewVariantFromWizard(Name, nullptr, [](QWidget *wizard) {
            KeyInto(FieldLabelled(wizard, QStringLiteral("Интервал:")), Qt::Key_Up);
        });
        EXPECT_NE(v, nullptr);
        if (!v)
            return 0;
        TypeFixedAssets(Figure);
        EXPECT_TRUE(v->GetModified());
        SaveVariant();
        return v->GetVarNum();
    }
    // Types the figure into the fixed assets of the balance window, first column.
    void TypeFixedAssets(const QString &Figure)
    {
        auto *balance = ActiveWindow<TBalanceForm>();
        ASSERT_NE(balance, nullptr) << WindowTitles().join(u", ").toStdString();
        for (int k = 0; k < balance->ReflexCount(); ++k)
            if (balance->Reflectors(k)->GetIdentNo() == 1220) {
                m_period = balance->GetDateIndex(balance->grItems->FixedCols());
                TypeFigure(balance->grItems, balance->grItems->FixedCols(), balance->grItems->FixedRows() + k, Figure);
            }
        Idle();
    }
    double FixedAssets(TProject *V)
    {
        auto *line = dynamic_cast<TFinLocalBaseItem *>(V->SearchObject(104, 0, 1220));
        return line ? line->GetFinData(m_period, 0).ToDouble() : -1;
    }
    // Makes the variant folder one the program cannot write, its files still
    // readable. A user is kept out by the folder's permissions; the
    // super-user only by its immutable attribute, where the file system has
    // one. False when neither works here.
    bool MakeVariantsFolderUnwritable()
    {
        QFile::setPermissions(VariantsFolderPath(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (!Writable(VariantsFolderPath()))
            return true;
        m_immutable = SetImmutable(VariantsFolderPath(), true);
        return m_immutable && !Writable(VariantsFolderPath());
    }
    void MakeVariantsFolderWritable()
    {
        if (m_immutable)
            SetImmutable(VariantsFolderPath(), false);
        m_immutable = false;
        QFile::setPermissions(VariantsFolderPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A program folder of the journey's own with every library of the real one but Library.
    QString ProgramFolderWithout(const QString &Library)
    {
        const QString programFolder = QCoreApplication::applicationDirPath();
        const QString copy = Root() + QStringLiteral("/program-") + Library.section(u'.', 0, 0);
        EXPECT_TRUE(QDir().mkpath(copy));
        for (const QString &lib : QDir(programFolder).entryList({QStringLiteral("lib*.so")}, QDir::Files)) {
            if (lib != Library) {
                EXPECT_TRUE(QFile::link(programFolder + u'/' + lib, copy + u'/' + lib)) << lib.toStdString();
            }
        }
        return copy;
    }

    bool m_immutable = false;
    int m_period = -1;
};

} // namespace

TEST_F(FaultsJourney, ADamagedFileAFolderThatCannotBeWrittenAndAMissingLibraryLeaveTheProgramWorking)
{
    ASSERT_GT(AddEnterprise(QStringLiteral("ООО \"Север\""), QStringLiteral("7709876543")), 0);
    const qint32 first = SavedVariant(QStringLiteral("Первый"), QStringLiteral("10"));
    const qint32 second = SavedVariant(QStringLiteral("Второй"), QStringLiteral("20"));
    const qint32 third = SavedVariant(QStringLiteral("Третий"), QStringLiteral("30"));
    const qint32 fourth = SavedVariant(QStringLiteral("Четвёртый"), QStringLiteral("40"));
    ASSERT_TRUE(first > 0 && second > 0 && third > 0 && fourth > 0);
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Закрыть все")}));
    ASSERT_EQ(Manager()->GetCount(), 0);

    // The second variant's file damaged at its head: one warning names it, the others are listed and open.
    const QString damagedName = QStringLiteral("%1.var").arg(second, 6, 10, QChar(u'0'));
    {
        QFile damaged(VariantsFolder() + u'/' + damagedName);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        damaged.write(QByteArray(64, '\x5a'));
    }
    // The fourth cut short after its head: listed, it does not open, and says why.
    {
        QFile cut(VariantsFolder() + QStringLiteral("/%1.var").arg(fourth, 6, 10, QChar(u'0')));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    pilot.ClearSeen();
    pilot.Answer(QStringLiteral("OK"));
    pilot.Next(QStringLiteral("TVarOpenDlg"), ChooseVariantRow(QStringLiteral("Четвёртый")));
    pilot.Answer(QStringLiteral("OK"));
    const QStringList before = WindowTitles();
    Choose({QStringLiteral("Вариант"), QStringLiteral("Открыть ...")});
    ASSERT_TRUE(pilot.WaitDone());
    ASSERT_EQ(pilot.Messages().size(), 2) << pilot.Messages().join(u" / ").toStdString();
    EXPECT_FALSE(pilot.Messages()[1].isEmpty());
    EXPECT_EQ(Manager()->GetCount(), 0);
    EXPECT_EQ(WindowTitles(), before);

    pilot.ClearSeen();
    QString warning;
    pilot.Next(QString(), [&warning](QWidget *w) {
        warning = MessageTextOf(w);
        ClickButton(w, QStringLiteral("OK"));
    });
    TProject *opened = OpenVariant(QStringLiteral("Третий"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPrjName(), QStringLiteral("Третий"));
    EXPECT_DOUBLE_EQ(FixedAssets(opened), 30000.0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Следующие файлы вариантов не удалось прочитать, они пропущены:")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(damagedName)) << warning.toStdString();
    EXPECT_EQ(pilot.Messages().size(), 1) << pilot.Messages().join(u" / ").toStdString();
    pilot.Next(QString(), [](QWidget *w) { ClickButton(w, QStringLiteral("OK")); });
    TProject *other = OpenVariant(QStringLiteral("Первый"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPrjName(), QStringLiteral("Первый"));
    EXPECT_DOUBLE_EQ(FixedAssets(other), 10000.0);
    EXPECT_EQ(Manager()->GetCount(), 2);

    // A save into the folder the program cannot write: an error, the variant open and modified.
    TypeFixedAssets(QStringLiteral("15"));
    ASSERT_TRUE(other->GetModified());
    if (MakeVariantsFolderUnwritable()) {
        pilot.ClearSeen();
        QString error;
        pilot.Next(QString(), [&error](QWidget *w) {
            error = MessageTextOf(w);
            ClickButton(w, QStringLiteral("OK"));
        });
        Choose({QStringLiteral("Вариант"), QStringLiteral("Сохранить")});
        ASSERT_TRUE(pilot.WaitDone());
        // The file first, with the reason, then that the variant is not saved.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Файл \"")) && error.contains(QStringLiteral("\" не записан: ")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("\nОшибка при сохранении варианта \"Первый\". Вариант остается "
                                                  "открытым, его изменения не сохранены.")))
            << error.toStdString();
        EXPECT_EQ(pilot.Messages().size(), 1) << pilot.Messages().join(u" / ").toStdString();
        EXPECT_EQ(Current(), other);
        EXPECT_TRUE(other->GetModified());
        EXPECT_DOUBLE_EQ(FixedAssets(other), 15000.0);
        EXPECT_EQ(Manager()->GetCount(), 2);
        // The folder writable again: the same command saves.
        MakeVariantsFolderWritable();
    } else {
        // Reported, as a skipped test is, and the journey goes on.
        std::cout << "[  SKIPPED ] the save into an unwritable folder: neither the folder's permissions nor its "
                     "immutable attribute keep this user out here\n";
    }
    EXPECT_EQ(SaveVariant(), QStringLiteral("Вариант \"Первый\" успешно сохранен."));
    EXPECT_FALSE(other->GetModified());

    // The wizard's library missing from the program folder: the new-variant command names the
    // system's error, and the variant stays as it was.
    SetLibraryFolder(ProgramFolderWithout(QStringLiteral("libTholmir.so")));
    pilot.ClearSeen();
    pilot.Answer(QStringLiteral("OK"));
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Новый ...")}));
    ASSERT_TRUE(pilot.WaitDone());
    ASSERT_EQ(pilot.Messages().size(), 1);
    EXPECT_TRUE(pilot.Messages()[0].startsWith(QStringLiteral("Системная ошибка. Код: 2.")))
        << pilot.Messages()[0].toStdString();
    EXPECT_EQ(Manager()->GetCount(), 2);
    EXPECT_EQ(Current(), other);
    EXPECT_FALSE(other->GetModified());

    // The enterprise manager's library missing: its message, and the program goes on.
    const QString copy = ProgramFolderWithout(QStringLiteral("libOrvalen.so"));
    SetLibraryFolder(copy);
    pilot.ClearSeen();
    QString missing;
    pilot.Next(QString(), [&missing](QWidget *w) {
        missing = MessageTextOf(w);
        ClickButton(w, QStringLiteral("OK"));
    });
    Choose({QStringLiteral("Вариант"), QStringLiteral("Менеджер предприятий ...")});
    ASSERT_TRUE(pilot.WaitDone());
    EXPECT_EQ(missing, QStringLiteral("[Ошибка загрузки библиотеки %1]. Код: 2").arg(copy + QStringLiteral("/libOrvalen.so")));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Manager()->GetCount(), 2);
    EXPECT_EQ(Current(), other);
    // The program goes on: the balance takes a figure, the variant closes with its save
    // (the card the variant holds stays, the manager being unable to tell it).
    ASSERT_TRUE(Choose({QStringLiteral("Данные"), QStringLiteral("Баланс (форма №1)")}));
    TypeFixedAssets(QStringLiteral("16"));
    EXPECT_DOUBLE_EQ(FixedAssets(other), 16000.0);
    const QString inn = other->DoGetCodeINN();
    // Fixed assets without liabilities: the balance does not hold, and the variant says so after its reopening too.
    const int problems = other->GetProblemCount();
    EXPECT_GT(problems, 0);
    pilot.ClearSeen();
    CloseVariant(QStringLiteral("Да"));
    EXPECT_EQ(Manager()->GetCount(), 1);
    EXPECT_EQ(pilot.Messages(), QStringList({QStringLiteral("Вариант \"ООО \"Север\": Первый\" содержит несохраненные данные. Сохранить?"),
                                             QStringLiteral("Вариант \"Первый\" успешно сохранен.")}));
    // Nor can the open dialog tell the enterprise without it: the command names the library and ends.
    pilot.ClearSeen();
    pilot.Answer(QStringLiteral("OK"));
    pilot.Answer(QStringLiteral("OK"));
    Choose({QStringLiteral("Вариант"), QStringLiteral("Открыть ...")});
    ASSERT_TRUE(pilot.WaitDone());
    ASSERT_EQ(pilot.Messages().size(), 2) << pilot.Messages().join(u" / ").toStdString();
    EXPECT_EQ(pilot.Messages()[1], missing);
    EXPECT_EQ(Manager()->GetCount(), 1);

    // The library back in the program folder, the variant opens again with the figure saved
    // and its card (the damaged file is named once more).
    SetLibraryFolder(QString());
    pilot.Answer(QStringLiteral("OK"));
    TProject *reopened = OpenVariant(QStringLiteral("Первый"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetPrjName(), QStringLiteral("Первый"));
    EXPECT_DOUBLE_EQ(FixedAssets(reopened), 16000.0);
    EXPECT_EQ(reopened->DoGetCodeINN(), inn);
    EXPECT_EQ(reopened->GetProblemCount(), problems);
    EXPECT_EQ(main->ProblemsButton()->text(), QStringLiteral("Проблемы"));

    // The damaged file the warnings name is listed by "Удалить ...", marked and after the
    // enterprise's variants, and the user deletes it there; the folder then reads without a warning.
    const int open = Manager()->GetCount();
    pilot.ClearSeen();
    pilot.Answer(QStringLiteral("OK"));
    QStringList listed;
    pilot.Next(QStringLiteral("TVarOpenDlg"), [&listed, damagedName](QWidget *w) {
        auto *d = static_cast<TVarOpenDlg *>(w);
        for (int i = 0; i < d->VarList->topLevelItemCount(); ++i)
            listed << d->VarList->topLevelItem(i)->text(0) + u'/' + d->VarList->topLevelItem(i)->text(1);
        ChooseVariantRow(damagedName)(w);
    });
    pilot.Answer(QStringLiteral("Да"));
    ASSERT_TRUE(Choose({QStringLiteral("Вариант"), QStringLiteral("Удалить ...")}));
    ASSERT_TRUE(pilot.WaitDone());
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.last(), damagedName + QStringLiteral("/Поврежден")) << listed.join(u" | ").toStdString();
    ASSERT_EQ(pilot.Messages().size(), 2) << pilot.Messages().join(u" / ").toStdString();
    EXPECT_TRUE(pilot.Messages()[0].endsWith(
        QStringLiteral("Поврежденный файл можно удалить командой \"Удалить ...\" меню \"Вариант\".")))
        << pilot.Messages()[0].toStdString();
    EXPECT_EQ(pilot.Messages()[1],
              QStringLiteral("Вы уверены, что хотите удалить поврежденный файл варианта \"%1\"?").arg(damagedName));
    EXPECT_FALSE(QFileInfo::exists(VariantsFolder() + u'/' + damagedName));
    EXPECT_EQ(Manager()->GetCount(), open);
    pilot.ClearSeen();
    pilot.Next(QStringLiteral("TVarOpenDlg"), [](QWidget *w) { ClickButton(w, QStringLiteral("Отмена")); });
    Choose({QStringLiteral("Вариант"), QStringLiteral("Открыть ...")});
    ASSERT_TRUE(pilot.WaitDone());
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u" / ").toStdString();
}
