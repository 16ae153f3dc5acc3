// A file that cannot be read, opened as a variant or read as an exchange
// file, ends in a Russian message that names the file and what failed; the
// texts of the code (assertions, class names, the run-time library) go to
// the log, and the variants already open stay as they were.
#include "CraftedFiles.h"
#include "ShippedTemplateFixtures.h"

#include "common/HandMadeVariants.h"
#include "common/LoggedWarnings.h"
#include "common/VariantFingerprints.h"

#include "core/FileErrors.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

QString Damaged(const QString &Path)
{
    return u"Файл \"%1\" поврежден или не является файлом варианта."_s.arg(QDir::toNativeSeparators(Path));
}

// No Latin word in Message but the file's name and the texts of the stream
// format, which follow the sentence that names the file.
QString LatinLeft(const QString &Message, const QString &Path)
{
    QString rest = Message;
    rest.remove(u"\"%1\""_s.arg(QDir::toNativeSeparators(Path)));
    rest.remove(u"Stream read error"_s);
    rest.remove(u"Invalid property value"_s);
    rest.remove(QRegularExpression(u"Не зарегистрирован класс \"[^\"]*\""_s));
    QStringList words;
    for (const auto &m : QRegularExpression(u"[A-Za-z]+"_s).globalMatch(rest))
        words << m.captured();
    return words.join(u' ');
}

class DamagedFiles : public ShippedTemplates
{
protected:
    DamagedFiles()
    {
        SetUserDataFolder(m_data.path());
        Services.Services.ChooseVariant = [this](const TVariantList &, TVarInfo &Info, bool) {
            Info.VarNum = 999;
            Info.FileName = m_file;
            return true;
        };
    }
    ~DamagedFiles() override { SetUserDataFolder(QString()); }

    // The message of opening Path as a variant; it leaves the manager as it
    // found it.
    QString MessageOfOpening(const QString &Path)
    {
        m_file = Path;
        const int open = Manager.GetCount();
        Messages.Clear();
        EXPECT_EQ(OpenProject(&Manager), nullptr);
        EXPECT_EQ(Manager.GetCount(), open);
        EXPECT_EQ(StreamFormatVersion, 0);
        return SoleMessage(Messages);
    }
    QString MessageOfReading(const QString &Path) { return MessageOfReadingFile(Manager, Services, Messages, Path); }
    QStringList MessagesOfBothCommands(const QString &Path)
    {
        return {MessageOfOpening(Path), MessageOfReading(Path)};
    }

    QTemporaryDir m_data;
    QString m_file;
};

// The damaged files of the readers' own tests, and files made from the
// templates that break what a section takes or needs.
TEST_F(DamagedFiles, EachEndsInARussianMessageNamingTheFileWhileTheOpenVariantsStay)
{
    // Two variants the user has open.
    TProject *plan = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    TProject *fact = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(fact, nullptr);
    const VariantFingerprint planBefore = FingerprintOf(plan);
    const VariantFingerprint factBefore = FingerprintOf(fact);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000012.var"_s);
    const QString exchange = dir.filePath(u"Отчет.fct"_s);
    // A production plan whose cost section holds a customer row.
    const auto withForeignRow = [&](TProject *V) {
        auto *probe = new TKvorItem(V->GetFamilies(21));
        V->SaveToFile(path);
        delete probe;
        QByteArray bytes = FileBytes(path);
        return bytes.replace(StoredString(u"TKvorItem"_s), StoredString(u"TProductCustomerItem"_s));
    };

    struct Case {
        const char *What;
        std::function<QByteArray()> Bytes;
        QString Detail; // what follows the sentence; empty: nothing; "*": any text of the format
        QString Logged; // a text only the log holds
    };
    const TDateTime tomorrow = TodayDate() + 1;
    const QByteArray whole = HandMadeVariant({});
    HandMadeFile unknown;
    unknown.Int(1).Byte(1).Str(u"TNoSuchFamily"_s).Byte(0);
    HandMadeFile notANumber;
    notANumber.Str(u"12"_s);
    HandMadeFile longDocument;
    longDocument.Str(u"x.docx"_s).Int(1'000'000).Bytes("abc");
    const Case cases[] = {
        {"a file of a newer program", [] { return HandMadeVariant({.Version = 37}); }, VersionTooNewMessage(), {}},
        {"a file of the main program", [] { return HandMadeVariant({.Version = 19, .Product = 8}); },
         ForeignProductMessage(), {}},
        {"a file saved tomorrow", [&] { return HandMadeVariant({.Saved = tomorrow}); }, FutureFileDateMessage(), {}},
        {"a card of unknown size", [] { return HandMadeVariant({.CardBytes = Card(5000, 1416)}); },
         DamagedCardMessage(), {}},
        {"a file cut short", [&] { return whole.left(whole.size() - 3); }, u"Stream read error"_s, {}},
        {"a text where the number of sections stands", [&] { return whole.left(whole.size() - 5) + notANumber.Result(); },
         u"Invalid property value"_s, {}},
        {"an unknown section", [&] { return whole.left(whole.size() - 5) + unknown.Result(); },
         u"Не зарегистрирован класс \"TNoSuchFamily\""_s, {}},
        {"a document longer than the file", [&] { return whole + longDocument.Result(); }, u"Stream read error"_s, {}},
        {"no variant at all", [] { return QByteArray("PK\x03\x04 a document, not a variant"); }, u"*"_s, {}},
        {"a customer row among the costs", [&] { return withForeignRow(plan); },
         u"Раздел 21 содержит строку недопустимого вида."_s, u"TProductCustomerItem"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const QByteArray bytes = c.Bytes();
        WriteFileBytes(path, bytes);
        LogWarnings log;
        for (const QString &shown : MessagesOfBothCommands(path)) {
            if (c.Detail == u"*"_s)
                EXPECT_TRUE(shown.startsWith(Damaged(path))) << qPrintable(shown);
            else
                EXPECT_EQ(shown, c.Detail.isEmpty() ? Damaged(path) : Damaged(path) + u'\n' + c.Detail);
            EXPECT_EQ(LatinLeft(shown, path), QString()) << qPrintable(shown);
        }
        if (!c.Logged.isEmpty())
            EXPECT_TRUE(log.Lines.join(u'\n').contains(c.Logged)) << qPrintable(log.Lines.join(u'\n'));
        EXPECT_EQ(FileBytes(path), bytes);
        // The same bytes as an exchange file (no document follows the variant there).
        if (c.Detail != u"*"_s && std::string(c.What) != "a document longer than the file") {
            WriteFileBytes(exchange, bytes);
            const QString shown = MessageOfReading(exchange);
            EXPECT_EQ(shown, c.Detail.isEmpty() ? Damaged(exchange) : Damaged(exchange) + u'\n' + c.Detail);
            EXPECT_EQ(LatinLeft(shown, exchange), QString()) << qPrintable(shown);
        }
    }

    // A file that is not there, and a folder in its place.
    for (const auto &[what, target, why] :
         {std::tuple{"no file", dir.filePath(u"000013.var"_s), u"файл не найден"_s},
          std::tuple{"a folder", dir.path(), u"это папка, а не файл"_s}}) {
        SCOPED_TRACE(what);
        for (const QString &shown : MessagesOfBothCommands(target)) {
            EXPECT_EQ(shown, u"Не удалось открыть файл \"%1\": %2."_s.arg(QDir::toNativeSeparators(target), why));
            EXPECT_EQ(LatinLeft(shown, target), QString()) << qPrintable(shown);
        }
    }

    EXPECT_EQ(Differences(planBefore, FingerprintOf(plan)), QStringList());
    EXPECT_EQ(Differences(factBefore, FingerprintOf(fact)), QStringList());
}

// A file that breaks a check of the code while its sections are linked: the
// user reads which section, the check goes to the log.
TEST_F(DamagedFiles, ASectionThatCannotBeLinkedIsNamedAndTheCheckIsLogged)
{
    TProject *fact = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6]));
    ASSERT_NE(fact, nullptr);
    // The profit section without its sales result row.
    TKvorItem *sales = fact->GetFamilies(3)->FindItemWord(128, 1);
    ASSERT_NE(sales, nullptr);
    delete sales;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000014.var"_s);
    fact->SaveToFile(path);
    fact->SetDirty(false);
    Manager.CloseProject(fact);

    LogWarnings log;
    for (const QString &shown : MessagesOfBothCommands(path)) {
        EXPECT_EQ(shown, Damaged(path) + u"\nРаздел 3 содержит недопустимые данные."_s);
        EXPECT_EQ(LatinLeft(shown, path), QString()) << qPrintable(shown);
    }
    EXPECT_TRUE(log.Lines.join(u'\n').contains(u"TFactProfitFamily (ID = 3) parse error"_s))
        << qPrintable(log.Lines.join(u'\n'));
}

} // namespace

namespace {

// A template cut short: the new variant is not made, and the message names
// the template and what failed in the words of the new-variant command.
TEST_F(ShippedTemplates, ADamagedTemplateIsNamedWhenANewVariantCannotBeMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"FactInput.FCT"_s);
    const QByteArray whole = FileBytes(QStringLiteral(DRAVENT_TEMPLATES_DIR) + u"/FactInput.FCT"_s);
    ASSERT_GT(whole.size(), 1000);
    WriteFileBytes(path, whole.left(whole.size() / 2));
    SetTemplatesFolder(dir.path());
    EXPECT_EQ(CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[6])), nullptr);
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Ошибка чтения файла \"%1\" (файл поврежден или не является файлом варианта: "
                                    u"Stream read error) при создании нового варианта"_s.arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(LatinLeft(Messages.Last().Text, path), QString());
    EXPECT_EQ(Manager.GetCount(), 0);
}

} // namespace
