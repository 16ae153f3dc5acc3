// The exchange-section fuzzer keeps a variant open between inputs and undoes
// each import in place (fuzz/ImportResets.h). A variant so brought back must
// save to the bytes and hold the rows and figures of the variant before the
// import, and an import into it must end exactly as an import into a variant
// just made from the template: the same rows and figures after linking and
// evaluation.

#include "ImportResets.h"

#include "common/VariantFingerprints.h"

#include "core/Streams.h"
#include "exchange/ImportActivities.h"
#include "exchange/ImportFedCommands.h"
#include "exchange/ImportStatements.h"
#include "shell/ShippedTemplateFixtures.h"

using namespace Qt::StringLiterals;

namespace {

QString ResetHeader(const QString &Version, const QString &Money = u"ТЫС. РУБ."_s, const QString &Kind = u"1"_s)
{
    return u"[Версия]\n%1\n[Предприятие]\nООО \"Ромашка\"\n7701234567;12345678;10.11\n%2\n%3\n"_s.arg(Version, Money,
                                                                                                             Kind);
}

QString ResetPeriod(int Year)
{
    return u"[Период]\n01.01.%1\n31.12.%1\n"_s.arg(Year);
}

QByteArray SavedBytes(TProject *V)
{
    TMemoryStream stream;
    V->SaveToStream(stream);
    return stream.Bytes();
}

class ImportResets : public ShippedTemplates
{
protected:
    // A variant made from the template the file's header asks for, not yet
    // linked, as the import command makes it.
    TProject *MadeFor(const QString &Text)
    {
        TFEDFile file;
        file.SetText(Text);
        TFEDImportContext ctx{file, Currency(), QString()};
        TProjectCreateStruct P;
        EXPECT_EQ(ReadFEDHeader(ctx, P), QString());
        P.PrjPrjName.Set(u"Импорт"_s);
        P.Reserved = kLinkFamiliesLater;
        return CreateProjectFromTemplate(&Manager, P);
    }

    // The three section importers over the file, in the command's order.
    static bool ImportInto(TProject *V, const QString &Text)
    {
        TFEDFile file;
        file.SetText(Text);
        TFEDImportContext ctx{file, Currency(), QString()};
        TProjectCreateStruct P;
        if (!ReadFEDHeader(ctx, P).isEmpty())
            return false;
        ImportStatementSections(V, ctx);
        return ImportMoneyFlowSections(V, ctx) && ImportActivityData(V, ctx);
    }

    static VariantFingerprint LinkedAndEvaluated(TProject *V)
    {
        V->SetInUse(true);
        V->ParseFamilies();
        V->EvaluateAll();
        V->SetInUse(false);
        return FingerprintOf(V);
    }

    // The file imported into a new variant as the command imports it, linked
    // and evaluated: what a variant brought back must end as.
    VariantFingerprint ImportedAsTheCommandDoes(const QString &Text)
    {
        TProject *made = MadeFor(Text);
        EXPECT_NE(made, nullptr);
        if (!made)
            return {};
        EXPECT_TRUE(ImportInto(made, Text));
        const VariantFingerprint expected = LinkedAndEvaluated(made);
        made->SetDirty(false);
        Manager.CloseProject(made);
        return expected;
    }

    // A variant made for the file and prepared for imports as the fuzzer
    // prepares it.
    TProject *PreparedFor(const QString &Text)
    {
        TProject *V = MadeFor(Text);
        if (V)
            PrepareForImports(V);
        return V;
    }
};

// Each file against another of the same header that writes other figures.
TEST_F(ImportResets, AnImportIntoAVariantBroughtBackEndsAsOneIntoANewVariant)
{
    const struct {
        QString Name;
        QString File;
        QString Other;
    } files[] = {
        {u"statements of 2010 and 2011"_s,
         ResetHeader(u"2.2"_s) + ResetPeriod(2010) + u"[Баланс]\n1150;100;90\n1600;300;250\n[Отчет]\n2110;500;400\n"_s +
             ResetPeriod(2011) + u"[Баланс]\n1150;120;100\n1600;350;300\n[Отчет]\n2110;600;500\n2120;-300;-200\n"_s,
         ResetHeader(u"2.2"_s) + ResetPeriod(2010) + u"[Баланс]\n1150;7;6\n[Отчет]\n2110;50;40\n"_s +
             ResetPeriod(2011) + u"[Баланс]\n1230;1;2\n"_s},
        {u"cash flow of the 2004 forms"_s,
         ResetHeader(u"2.1"_s, u"руб"_s) + ResetPeriod(2010) + u"[Денежные средства]\n20;100;50\n30;40\n"_s,
         ResetHeader(u"2.1"_s, u"руб"_s) + ResetPeriod(2010) + u"[Денежные средства]\n20;7;3\n"_s},
        {u"cash flow of the old table"_s,
         ResetHeader(u"2.0"_s, u"руб"_s) + ResetPeriod(2010) + u"[Денежные средства]\n160;10\n180;5\n20;7\n"_s,
         ResetHeader(u"2.0"_s, u"руб"_s) + ResetPeriod(2010) + u"[Денежные средства]\n160;1\n"_s},
        {u"a file of version 1.0, which reads no cash flow"_s,
         ResetHeader(u"1.0"_s) + ResetPeriod(2004) + u"[Баланс]\n190;100;90\n[Отчет]\n10;500;400\n"_s,
         ResetHeader(u"1.0"_s) + ResetPeriod(2004) + u"[Баланс]\n190;1;2\n"_s},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.Name.toStdString());
        // The import as the command runs it.
        const VariantFingerprint expected = ImportedAsTheCommandDoes(f.File);
        ASSERT_FALSE(HasFailure());

        TProject *V = PreparedFor(f.File);
        ASSERT_NE(V, nullptr);
        const QByteArray bytes = SavedBytes(V);
        const VariantFingerprint fresh = FingerprintOf(V);
        ImportReset reset(V);

        // Another file's figures, undone twice: the variant saves to the
        // same bytes and holds the same figures, and the same figures give
        // the same key.
        ASSERT_TRUE(ImportInto(V, f.Other));
        const QByteArray other = reset.ImportedFigures(V);
        ASSERT_FALSE(other.isEmpty());
        reset.Restore(V);
        EXPECT_EQ(SavedBytes(V), bytes);
        EXPECT_EQ(Differences(fresh, FingerprintOf(V)), QStringList());
        EXPECT_FALSE(V->GetDirty());
        ASSERT_TRUE(ImportInto(V, f.Other));
        EXPECT_EQ(reset.ImportedFigures(V), other);
        reset.Restore(V);
        EXPECT_EQ(SavedBytes(V), bytes);

        // The file itself then ends as the command's import did.
        ASSERT_TRUE(ImportInto(V, f.File));
        const QByteArray own = reset.ImportedFigures(V);
        EXPECT_FALSE(own.isEmpty());
        EXPECT_NE(own, other);
        EXPECT_EQ(Differences(expected, LinkedAndEvaluated(V)), QStringList());
        V->SetDirty(false);
        Manager.CloseProject(V);
    }
}

// Files with the activity data of each kind, whose importers drop the
// template's sample rows, make rows of their own and set codes, flags,
// parents and norms: the families they changed are read back in place.
TEST_F(ImportResets, AnImportThatMakesRowsIsUndoneByReadingItsFamiliesBack)
{
    const QString production =
        u"[Продукция]\n10;Хлеб\n10.11;Батон\n[Производство]\n11;40\n[Реализация]\n11;;5\n[Продукция_Запасы]\n11;2;3\n"
        u"[Материальные ресурсы]\nM1;Мука;1\n[Ресурсы]\nM1;30;2\n[Затраты прямые]\nP1;Упаковка;0\n[Нормативы]\n11;P1;2,5\n"
        u"[Персонал]\nW7;Токари;7\nW33;Бухгалтерия;33\n[ФЗП]\nW7;40;3\n"
        u"[Затраты косвенные]\nK1;Аренда;20\nK2;Налог на имущество;22\n[Затраты]\nK1;12\n"_s;
    const struct {
        QString Name;
        QString File;
        QString Other;
    } files[] = {
        {u"production"_s, ResetHeader(u"2.2"_s) + ResetPeriod(2010) + production + u"[Баланс]\n1150;100;90\n"_s,
         ResetHeader(u"2.2"_s) + ResetPeriod(2010) + u"[Продукция]\n20;Пряники\n[Реализация]\n20;7;1\n"_s +
             u"[Затраты прямые]\nP2;Тара;51\nP3;Сырье;2\n[Нормативы]\n20;P3;1\n"_s},
        {u"trade"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"2"_s) + ResetPeriod(2010) +
             u"[Товары]\n10;Крупы\n10.11;Гречка\n[Склад]\n11;5\n[Товары_Закупка]\n11;20\n"
             u"[Товары_Реализация]\n11;300;15;200\n[Затраты косвенные]\nT1;Зарплата продавцов;8\nT2;Аренда;20\n"
             u"[ФЗП]\nT1;70\n[Затраты]\nT2;12\n"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"2"_s) + ResetPeriod(2010) + u"[Товары]\n30;Рис\n[Товары_Реализация]\n30;9\n"_s},
        {u"services"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"3"_s) + ResetPeriod(2010) +
             u"[Персонал]\nW1;Кассиры;29\n[ФЗП]\nW1;50;4\n[Продукция]\n5;Консультации\n[Реализация]\n5;300;9\n"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"3"_s) + ResetPeriod(2010) + u"[Затраты прямые]\nS1;Расходники;91\n"_s},
        {u"other activity"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"100"_s) + ResetPeriod(2010) +
             u"[Продукция]\n1;Аренда помещений\n[Реализация]\n1;100\n[Затраты косвенные]\nK1;Охрана;20\n"_s,
         ResetHeader(u"2.2"_s, u"руб"_s, u"100"_s) + ResetPeriod(2010) + u"[Продукция]\n2;Стоянка\n"_s},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.Name.toStdString());
        const VariantFingerprint expected = ImportedAsTheCommandDoes(f.File);
        ASSERT_FALSE(HasFailure());

        TProject *V = PreparedFor(f.File);
        ASSERT_NE(V, nullptr);
        const QByteArray bytes = SavedBytes(V);
        const VariantFingerprint fresh = FingerprintOf(V);
        ImportReset reset(V);

        // The other file's rows, undone three times: twice after the state
        // it left was described (the same both times), once without.
        QByteArray described;
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(ImportInto(V, f.Other));
            EXPECT_TRUE(reset.ImportedFigures(V).isEmpty());
            EXPECT_NE(SavedBytes(V), bytes);
            if (round < 2) {
                QCryptographicHash state(QCryptographicHash::Sha1);
                ASSERT_TRUE(reset.ImportedState(V, state));
                if (round == 0)
                    described = state.result();
                else
                    EXPECT_EQ(state.result(), described);
            }
            ASSERT_TRUE(reset.RestoreFamilies(V));
            EXPECT_EQ(SavedBytes(V), bytes);
            EXPECT_EQ(Differences(fresh, FingerprintOf(V)), QStringList());
            EXPECT_FALSE(V->GetDirty());
        }

        // The file itself then leaves another state, and ends as the
        // command's import did.
        ASSERT_TRUE(ImportInto(V, f.File));
        QCryptographicHash state(QCryptographicHash::Sha1);
        ASSERT_TRUE(reset.ImportedState(V, state));
        EXPECT_NE(state.result(), described);
        EXPECT_EQ(Differences(expected, LinkedAndEvaluated(V)), QStringList());
        V->SetDirty(false);
        Manager.CloseProject(V);
    }
}

// The fuzzer reads a spent variant back from the same bytes and takes what
// each family saves to from the reset of the variant before: a reset so
// made undoes an import as one made from scratch does, after its model's
// variant was closed.
TEST_F(ImportResets, AResetMadeLikeAnotherForTheSameBytesUndoesAnImportAsAFreshOne)
{
    const QString file = ResetHeader(u"2.2"_s) + ResetPeriod(2010) +
                         u"[Продукция]\n20;Пряники\n[Реализация]\n20;7;1\n[Затраты прямые]\nP2;Тара;51\n"
                         u"[Баланс]\n1150;100;90\n"_s;
    TProject *first = PreparedFor(file);
    ASSERT_NE(first, nullptr);
    const QByteArray bytes = SavedBytes(first);
    auto like = std::make_unique<ImportReset>(first);
    first->SetDirty(false);
    Manager.CloseProject(first);

    TProject *V = PreparedFor(file);
    ASSERT_NE(V, nullptr);
    ASSERT_EQ(SavedBytes(V), bytes);
    const VariantFingerprint fresh = FingerprintOf(V);
    ImportReset reset(V, *like);
    like.reset();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ImportInto(V, file));
        ASSERT_NE(SavedBytes(V), bytes);
        QCryptographicHash state(QCryptographicHash::Sha1);
        ASSERT_TRUE(reset.ImportedState(V, state));
        ASSERT_TRUE(reset.RestoreFamilies(V));
        EXPECT_EQ(SavedBytes(V), bytes);
        EXPECT_EQ(Differences(fresh, FingerprintOf(V)), QStringList());
    }
    V->SetDirty(false);
    Manager.CloseProject(V);
}

// An import that leaves every row in its place but gives standard rows a
// code (the standard indirect costs of a production file) is undone as
// well: the family saves otherwise, so it is read back.
TEST_F(ImportResets, AnImportThatOnlyMarksRowsIsUndoneByReadingTheirFamilyBack)
{
    const QString file = ResetHeader(u"2.2"_s) + ResetPeriod(2010) + u"[Затраты косвенные]\nK27;Прочие;27\nK25;Ремонт;25\nK26;Связь;26\nK28;Охрана;28\nK30;Реклама;30\nK31;Страхование;31\n"_s;
    TProject *V = PreparedFor(file);
    ASSERT_NE(V, nullptr);
    const QByteArray bytes = SavedBytes(V);
    ImportReset reset(V);
    ASSERT_TRUE(ImportInto(V, file));
    EXPECT_FALSE(reset.ImportedFigures(V).isEmpty());
    EXPECT_NE(SavedBytes(V), bytes);
    QCryptographicHash state(QCryptographicHash::Sha1);
    ASSERT_TRUE(reset.ImportedState(V, state));
    ASSERT_TRUE(reset.RestoreFamilies(V));
    EXPECT_EQ(SavedBytes(V), bytes);
    V->SetDirty(false);
    Manager.CloseProject(V);
}

} // namespace
