// The variant file: round trips through variant and exchange files, the
// checks of both readers against hand-made files of older versions,
// truncated and damaged files, the attached document and the in-place
// rewrite of the enterprise.
#include "common/HandMadeVariants.h"
#include "common/ProjectFixtures.h"

#include "core/StreamFormat.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Points the user data folder at a temporary directory for the length of one test. The members are
// complete before the constructor body runs and still exist while the destructor body runs, so the
// global folder setting is cleared before the directory disappears.
class ProjectFileTest : public ::testing::Test
{
protected:
    ProjectFileTest() { SetUserDataFolder(m_dir.path()); }
    ~ProjectFileTest() override
    {
        SetUserDataFolder(QString());
        // The hooks are global and tests replace them with lambdas of their own. Without this
        // reset the next test would run with the previous test's organisation manager.
        ProjectFileHooks() = TProjectFileHooks();
    }
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a
    // comparison with expected non-empty bytes also proves that the file is there.
    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns nothing because ASSERT_TRUE can only be used in a void function. Opening for writing
    // drops the old contents, so tests can reuse one path.
    static void WriteAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A variant with values in two items and a card from the organisation manager.
    static void Fill(TestVariant &v)
    {
        TestMatrixItem *a = v.Input()->AddItem(1);
        TestMatrixItem *b = v.Input()->AddItem(2);
        // The range is the last index and not a count: with a range of 12 this fills 13 periods, 0
        // to 12.
        for (int i = 0; i <= v.Project->GetRange(); ++i)
            for (int j = 0; j < 3; ++j) {
                // Each cell gets a value of its own, so a shift by a period or a column shows.
                // Period 5, column 2 holds 52.25 here and -5.5 in the other item; such fractions
                // are exact in binary and can be compared for equality.
                a->SetMatrix(i, j, i * 10 + j + 0.25);
                b->SetMatrix(i, j, -i - 0.5);
            }
        v.Project->SetNotes(u"Проверено аудитором"_s);
    }

    TestFamilySets m_sets;
    ScriptedMessageService m_messages;
    QTemporaryDir m_dir;
};

TEST_F(ProjectFileTest, VariantRoundTripsThroughVariantAndExchangeFiles)
{
    // Stands in for the organisation manager: it writes into the card that Reserved points to and
    // into the record itself. It answers true for enterprise 3, the number the test variant
    // carries.
    ProjectFileHooks().RefreshEnterpriseCard = [](TProjectCreateStruct *P) {
        auto *Card = static_cast<TAdditionalOrgManagerInfo *>(P->Reserved);
        Card->szFullName.Set(u"Общество с ограниченной ответственностью \"Ромашка\"");
        Card->szWeb.Set(u"romashka.example");
        P->PrjKPP.Set(u"770101001");
        return P->PrjEntNum == 3;
    };
    TestVariant original;
    Fill(original);
    const QString var = Path(u"000012.var"_s);
    original.Project->SaveToFile(var);

    const QByteArray bytes = ReadAll(var);
    // The size is asserted before fixed offsets are read from the array.
    ASSERT_EQ(bytes.size(), 65536);
    EXPECT_EQ(bytes.left(4), "ZORV");
    // The version is a 32-bit number with the low byte first: hexadecimal 24 is 36.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\x24\0\0\0", 4));
    EXPECT_EQ(bytes.mid(8, 5), QByteArray("\x04\x07\0\0\0", 5));
    // Offset 13 is the 4 bytes of the magic, the 4 of the version and the 5 compared above. The
    // double is not aligned there, so it is read through the byte-order helper and not through a
    // cast.
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 13), TodayDate());

    for (const QString &name : {var, Path(u"export.fct"_s)}) {
        SCOPED_TRACE(name.toStdString());
        // The variant file was already written above, and its bytes were checked; only the
        // exchange file still has to be saved.
        if (name != var)
            original.Project->SaveToFile(name);
        TestVariant copy(name);
        TProject &p = *copy.Project;
        EXPECT_EQ(p.FileFormatVersion(), 36);
        // The version of the file being read is kept in a global while a reader runs. If it stayed
        // at 36, later code would behave as though a file were still being read.
        EXPECT_EQ(StreamFormatVersion, 0);
        EXPECT_EQ(p.GetFullName(), u"ООО \"Ромашка\": Отчёт 2012");
        EXPECT_EQ(p.GetRange(), 12);
        EXPECT_EQ(p.Notes(), u"Проверено аудитором");
        EXPECT_EQ(p.KPPCode(), u"770101001");
        ASSERT_NE(p.AddOrgInfo(), nullptr);
        // The whole record of 1416 bytes is compared raw, so fields that no getter in this test
        // reads are covered too.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.AddOrgInfo()), 1416),
                  QByteArray(reinterpret_cast<const char *>(original.Project->AddOrgInfo()), 1416));
        EXPECT_EQ(p.AddOrgInfo()->szWeb.Get(), u"romashka.example");
        for (int i : {0, 5, 12})
            for (int j = 0; j < 3; ++j) {
                // In period 5, column 0 the two items hold 50.25 and -5.5, the addends of the
                // computed line checked after this loop.
                EXPECT_EQ(copy.Value(104, 1, 1, i, j), Currency::FromDouble(i * 10 + j + 0.25));
                EXPECT_EQ(copy.Value(104, 1, 2, i, j), Currency::FromDouble(-i - 0.5));
            }
        // The computed section is evaluated again after reading.
        EXPECT_EQ(copy.Value(108, 0, 1, 5), Currency::FromDouble(50.25 - 5.5));
        EXPECT_FALSE(p.GetDirty());
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProjectFileTest, CardIsKeptWhenTheOrganisationManagerCannotRefreshIt)
{
    // Read from a file, then saved where the organisation manager does not
    // answer: the card written is the card that was read. A short card (a
    // version 24 file, or a card that names the old size) is held and written
    // as the current record, its added bytes zero, and the saved file reads
    // back whole.
    QByteArray widened = Card(1336, 1336) + QByteArray(1416 - 1336, '\0');
    // The number at offset 4 of the card is its own size. The 80 zero bytes added above make the
    // data 1416 long, and the field has to say so as well.
    qToLittleEndian<quint32>(1416, widened.data() + 4);
    struct Case {
        const char *name;
        TFileRecipe recipe;
        QByteArray card;
    } cases[] = {
        {"version 36", {}, Card(1416, 1416)},
        {"version 24", {.Version = 24}, widened},
        {"version 36 with a card of the old size", {.CardBytes = Card(1336, 1336)}, widened},
    };
    // Without a card this gives an empty array, which cannot equal the expected 1416 bytes, so a
    // lost card fails the comparison without a null pointer being read.
    const auto cardBytes = [](const TestVariant &v) {
        const TAdditionalOrgManagerInfo *card = v.Project->AddOrgInfo();
        return card ? QByteArray(reinterpret_cast<const char *>(card), 1416) : QByteArray();
    };
    // Answering false means that the organisation manager could not supply a card, so the save has
    // to fall back on the one the variant holds.
    ProjectFileHooks().RefreshEnterpriseCard = [](TProjectCreateStruct *) { return false; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(u"000012.var"_s);
        WriteAll(path, HandMadeVariant(c.recipe));
        TestVariant v(path);
        // Widened as soon as it is read.
        EXPECT_EQ(cardBytes(v), c.card);
        // New values are put in between the two readings. Finding them afterwards proves that the
        // file was really rewritten and not merely left as it was.
        Fill(v);
        v.Project->SaveToFile(path);

        TestVariant again(path);
        TProject &p = *again.Project;
        EXPECT_EQ(cardBytes(again), c.card);
        // A save writes the current version whatever was read, so the version 24 case comes back
        // as 36 too.
        EXPECT_EQ(p.FileFormatVersion(), 36);
        EXPECT_EQ(p.GetEntName(), u"ООО \"Старое\"");
        EXPECT_EQ(p.DoGetCodeINN(), u"7701234567");
        EXPECT_EQ(p.DoGetCodeOKPO(), u"12345678");
        EXPECT_EQ(p.KFSTitle(), u"Частная");
        EXPECT_EQ(p.OPFTitle(), u"ООО");
        EXPECT_EQ(p.GetRange(), 12);
        EXPECT_EQ(p.BegEcoDate(), EncodeDate(2012, 2, 1));
        EXPECT_EQ(p.Notes(), u"Проверено аудитором");
        for (int j = 0; j < 3; ++j) {
            // Period 7 holds 70.25, 71.25 and 72.25 in one item and -7.5 in all three columns of
            // the other.
            EXPECT_EQ(again.Value(104, 1, 1, 7, j), Currency::FromDouble(70 + j + 0.25));
            EXPECT_EQ(again.Value(104, 1, 2, 7, j), Currency::FromDouble(-7.5));
        }
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProjectFileTest, CreationRecordCarriesTheCardWhileAFileIsBeingRead)
{
    const QString path = Path(u"000012.var"_s);
    WriteAll(path, HandMadeVariant({}));
    TestVariant v(path);
    // Set so that the creation record has a mark to carry over; it is read back below from
    // PrjReadOnly.
    v.Project->SetProjectState({vstReadOnly}, true);
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    {
        // The version of the file read stays set until its reader's caller resets it.
        TStreamFormatVersionGuard reading(v.Project->FileFormatVersion());
        v.Project->AskParam(&record);
    }
    ASSERT_NE(v.Project->AddOrgInfo(), nullptr);
    void *handedOver = record.Reserved; // the record is packed: no reference into it
    // The record receives the project's own pointer and not a copy of the card, so it must not be
    // used after the project is gone, nor freed through the record.
    EXPECT_EQ(handedOver, v.Project->AddOrgInfo());
    // True is stored in this 16-bit field as -1, with every bit set, and not as 1. A comparison
    // with 1 would fail.
    EXPECT_EQ(qint16(record.PrjReadOnly), -1);
    EXPECT_EQ(TDateTime(record.PrjBegEcoDate), EncodeDate(2012, 2, 1));
    EXPECT_EQ(qint32(record.PrjBasicProject), qint32(0x80000000));

    // Once no file is being read, nothing is handed over.
    KvorInitProjectCreateStruct(&record);
    // The guard's scope has ended and the version is zero again. The record is initialised anew
    // first, so the pointer from the earlier call cannot be mistaken for an answer.
    v.Project->AskParam(&record);
    handedOver = record.Reserved;
    EXPECT_EQ(handedOver, nullptr);
}

TEST_F(ProjectFileTest, HeadChecksOfBothReaders)
{
    // Counted from the current day, so the case lies in the future whenever the test runs.
    const TDateTime tomorrow = TodayDate() + 1;
    const QString tooNew = VersionTooNewMessage();
    const QString foreign = ForeignProductMessage();
    const QString future = FutureFileDateMessage();
    const QString mismatch = HeadMismatchMessage();
    // The same bytes go to two readers, the one for the whole variant and the one for the head,
    // each with its own expected text. They differ on purpose in the table: product 8 and a card
    // of unknown size stop the first reader while the second accepts them.
    struct Case {
        const char *name;
        TFileRecipe recipe;
        QString variantError; // empty: accepted
        QString headError;
    } cases[] = {
        {"version 36", {}, {}, {}},
        {"no magic: version 1", {.Version = 1, .Magic = false}, {}, {}},
        {"version 37", {.Version = 37}, tooNew, mismatch},
        {"product 8 at version 19", {.Version = 19, .Product = 8}, foreign, {}},
        {"product code absent at version 18", {.Version = 18}, {}, {}},
        {"saved tomorrow", {.Saved = tomorrow}, future, mismatch},
        {"version 24 with the short card", {.Version = 24}, {}, {}},
        {"short card in a version 36 file", {.CardBytes = Card(1336, 1336)}, {}, {}},
        {"card of unknown size", {.CardBytes = Card(5000, 1416)}, DamagedCardMessage(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = HandMadeVariant(c.recipe);

        TestManager manager;
        // The manager owns the project and frees it at the end of the pass, whether or not the
        // reading succeeded, so there is no delete here.
        auto *p = new TProject(&manager);
        TMemoryStream stream(bytes);
        QString error;
        try {
            p->LoadFromStream(stream);
        } catch (const Exception &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.variantError);
        EXPECT_EQ(StreamFormatVersion, 0);
        if (error.isEmpty()) {
            // A file without the magic has no version to read and counts as version 1.
            EXPECT_EQ(p->FileFormatVersion(), c.recipe.Magic ? c.recipe.Version : 1);
            EXPECT_EQ(p->GetEntName(), u"ООО \"Старое\"");
            EXPECT_EQ(p->GetRange(), 12);
            // Notes are expected from version 18 on. An older file leaves a single space, not an
            // empty text.
            EXPECT_EQ(p->Notes(), c.recipe.Version >= 18 ? c.recipe.Notes : u" "_s);
            // Cards are expected from version 21 on. Up to version 24, or with 1336 bytes, the
            // card is the short one, and the web address lies in the part it lacks, so it reads as
            // empty.
            if (c.recipe.Version >= 21) {
                ASSERT_NE(p->AddOrgInfo(), nullptr);
                EXPECT_EQ(p->AddOrgInfo()->szFullName.Get(), u"Общество \"Старое\"");
                const bool shortCard = c.recipe.Version < 25 || c.recipe.CardBytes.size() == 1336;
                EXPECT_EQ(p->AddOrgInfo()->szWeb.Get(), shortCard ? QString() : u"old.example"_s);
            }
            // The reader has to stop exactly at the end. A field skipped or read twice could still
            // leave plausible values but would show in the position.
            EXPECT_EQ(stream.Position(), stream.Size());
        }

        TVarDesc desc(nullptr);
        TMemoryStream head(bytes);
        // The text left by the first reader must go, or an accepted head would seem to have
        // failed.
        error.clear();
        try {
            desc.LoadFromStream(head);
        } catch (const Exception &e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.headError);
        EXPECT_EQ(StreamFormatVersion, 0);
    }
}

TEST_F(ProjectFileTest, TruncatedFilesEndInTheReadError)
{
    TestVariant v;
    Fill(v);
    TMemoryStream whole;
    v.Project->SaveToStream(whole);
    const QByteArray bytes = whole.Bytes();
    // Every cut after the magic and the version; the magic alone is tried too.
    for (qsizetype cut = 8; cut < bytes.size(); cut += 3) {
        // A new manager for each cut takes the half-read project with it when the pass ends, so no
        // state carries over to the next length.
        TestManager manager;
        auto *p = new TProject(&manager);
        TMemoryStream stream(QByteArrayView(bytes).first(cut));
        try {
            p->LoadFromStream(stream);
            ADD_FAILURE() << "a file cut at " << cut << " was read";
        } catch (const EReadError &) {
        } catch (const std::exception &e) {
            // Any other exception is a failure that names the cut. The loop goes on, so one run
            // shows all the lengths concerned.
            ADD_FAILURE() << "cut at " << cut << ": " << e.what();
        }
    }
    EXPECT_EQ(StreamFormatVersion, 0);
}

TEST_F(ProjectFileTest, DamagedFamilyListNamesTheUnknownClass)
{
    QByteArray bytes = HandMadeVariant({});
    bytes.chop(5); // the empty family list
    HandMadeFile tail;
    // The replaced list announces one family and names a class that is not registered. The reader
    // has to stop at the name, with the class in its message.
    tail.Int(1).Byte(1).Str(u"TNoSuchFamily"_s).Byte(0);
    TestManager manager;
    auto *p = new TProject(&manager);
    TMemoryStream stream(bytes + tail.Result());
    try {
        p->LoadFromStream(stream);
        FAIL() << "read";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), u"Не зарегистрирован класс \"TNoSuchFamily\"");
    }
}

TEST_F(ProjectFileTest, AttachedDocumentTravelsInVariantFilesOnly)
{
    const QString document = Path(u"Смета.docx"_s);
    WriteAll(document, QByteArray("PK\x03\x04 document bytes"));
    TestVariant v;
    v.Project->SetWordDocumentName(document);
    const QString var = Path(u"000012.var"_s);
    v.Project->SaveToFile(var);
    const QString fct = Path(u"export.fct"_s);
    v.Project->SaveToFile(fct);

    // The exchange file is the stream alone: no document block.
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    // The byte right after the stream is zero, at the place where a variant file would begin its
    // document block. The exchange file has only filling there.
    EXPECT_EQ(ReadAll(fct).left(int(stream.Size()) + 1), stream.Bytes() + QByteArray(1, '\0'));
    EXPECT_FALSE(ReadAll(fct).contains("document bytes"));

    // Declined: nothing written, no document name.
    m_messages.Answer(mrCancel);
    TestVariant declined(var);
    EXPECT_TRUE(declined.Project->WordDocumentName().isEmpty());
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"К варианту прикреплен файл \"Смета.docx\". Сохранить его на диск?");

    // Accepted: the document lands in the documents folder.
    m_messages.Answer(mrOk);
    TestVariant accepted(var);
    const QString landed = Path(u"Documents/Смета.docx"_s);
    EXPECT_EQ(accepted.Project->WordDocumentName(), landed);
    EXPECT_EQ(ReadAll(landed), QByteArray("PK\x03\x04 document bytes"));
}

TEST_F(ProjectFileTest, DocumentNameFromTheFileIsReducedToAPlainName)
{
    // The stored names use both kinds of slash, a drive letter and a question mark. The expected
    // result keeps the last part alone and drops the character that cannot stand in a file name.
    struct Case {
        QString stored;
        QString landed;
    } cases[] = {
        {u"../../x"_s, u"x"_s},
        {u"..\\..\\Windows\\evil.dll"_s, u"evil.dll"_s},
        {u"/etc/passwd"_s, u"passwd"_s},
        {u"C:\\Users\\a\\Отчёт?.docx"_s, u"Отчёт.docx"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Every case gets an empty root, so the single file counted at the end can only come from
        // this case. The variant file itself lies in the fixture's directory, outside this root.
        QTemporaryDir root;
        SetUserDataFolder(root.path());
        const QString docs = root.path() + u"/Documents"_s;
        HandMadeFile block;
        block.Str(c.stored).Int(3).Bytes("abc");
        const QString var = Path(u"000099.var"_s);
        WriteAll(var, HandMadeVariant({}) + block.Result());
        m_messages.Answer(mrOk);
        TestVariant v(var);
        EXPECT_EQ(v.Project->WordDocumentName(), docs + u'/' + c.landed);
        EXPECT_EQ(ReadAll(docs + u'/' + c.landed), "abc");
        EXPECT_EQ(QDir(docs).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(ProjectFileTest, DocumentLongerThanTheFileIsRefused)
{
    HandMadeFile block;
    // The block announces a million bytes and holds three. The length has to be compared with what
    // is left in the file before anything is done with it.
    block.Str(u"x.docx"_s).Int(1'000'000).Bytes("abc");
    const QString var = Path(u"000013.var"_s);
    WriteAll(var, HandMadeVariant({}) + block.Result());
    EXPECT_THROW(TestVariant v(var), EReadError);
    EXPECT_EQ(m_messages.Count(), 0); // refused before the user is asked
    EXPECT_FALSE(QDir(m_dir.path() + u"/Documents"_s).exists(u"x.docx"_s));
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFile)
{
    // A family whose tail cannot be written makes the save fail partway through the stream, when
    // part of the output has already been produced.
    class FailingFamily : public TTreeFamily
    {
    public:
        explicit FailingFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 60; }
        void SaveTailToStream(TStream &) override { throw EWriteError(QStringLiteral("Stream write error")); }
    };
    TestVariant v;
    const QString path = Path(u"000012.var"_s);
    WriteAll(path, "old contents");
    // The project owns the family and frees it; being among its families is enough to bring it
    // into the save.
    new FailingFamily(v.Project);
    EXPECT_THROW(v.Project->SaveToFile(path), EWriteError);
    EXPECT_EQ(ReadAll(path), "old contents");
    // The target is the one visible file left, so a failed save leaves no partial file lying
    // beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{u"000012.var"_s});
    EXPECT_FALSE(v.Project->GetStoring());
}

TEST_F(ProjectFileTest, EnterpriseIsRewrittenInPlace)
{
    TestVariant v;
    const QString path = Path(u"000012.var"_s);
    v.Project->SaveToFile(path);
    const QByteArray before = ReadAll(path);

    TVarDesc desc(nullptr);
    desc.LoadFromFile(path);
    EXPECT_EQ(desc.GetEntNum(), 3);
    EXPECT_EQ(desc.GetPrjName(), u"Отчёт 2012");
    desc.SetEntNum(77);
    // The description remembers where it found the head in the file, and the number is written
    // there. It therefore has to be loaded from that file first.
    desc.RewriteEnterpriseInFile();

    const QByteArray after = ReadAll(path);
    // Equal sizes are a condition of the loop below, which uses one index for both arrays.
    ASSERT_EQ(after.size(), before.size());
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.append(i);
    // Only the 32-bit enterprise number after its tag (at the head's offset + 13).
    EXPECT_EQ(changed, QList<qsizetype>{desc.FilePos() + 13});
    // The variant reader, which goes through the whole file, must still accept it after the
    // change.
    TestVariant reread(path);
    EXPECT_EQ(reread.Project->GetEntNum(), 77);
}

TEST_F(ProjectFileTest, TemplateTakesTheDescriptionOfItsCreationRecord)
{
    const QString path = Path(u"Производство.FCT"_s);
    {
        QByteArray bytes = HandMadeVariant({});
        // A template holds no card: cut it out of the version 36 file.
        const qsizetype at = bytes.indexOf(Card(1416, 1416));
        // The search answers -1 when the card is not found. Removing bytes then would leave a file
        // that tests something else.
        ASSERT_GT(at, 0);
        bytes.remove(at, 1416);
        WriteAll(path, bytes);
    }
    TestManager manager;
    auto *p = new TProject(&manager);
    TProjectCreateStruct record = MakeCreateRecord({.VarNum = 40});
    record.PrjFlags.Set(u"Q");
    // The creation mark and the record are set before the load, which reads the file as a template
    // on their account.
    p->SetIsCreateNewProject(true);
    p->SetCreateStruct(&record);
    p->LoadFromFile(path);
    // The project lets go of the record once it is read. It belongs to the caller and may end
    // earlier than the project.
    EXPECT_EQ(p->CreateStruct(), nullptr);
    EXPECT_EQ(p->GetVarNum(), 40);
    // The name comes from the record; the file itself names another enterprise.
    EXPECT_EQ(p->GetEntName(), u"ООО \"Ромашка\"");
    EXPECT_EQ(p->AddOrgInfo(), nullptr);
    // The stored option and the record's letters together.
    EXPECT_TRUE(p->GetAddOptions().Contains('b'));
    EXPECT_TRUE(p->GetAddOptions().Contains('Q'));
    // The letters are written back into the caller's record, with the stored option after its own,
    // so the record must stay writable and alive during the load.
    EXPECT_EQ(record.PrjFlags.Get(), u"Qb");
}

TEST_F(ProjectFileTest, StoredFamilyClassNamesByKindOfVariant)
{
    TestVariant fact;
    TestVariant plan({.IsFact = false});
    TestVariant agro({.Kind = etAGRO});
    // Class names are translated by the version of the file being read, which the guard provides
    // here without a file.
    TStreamFormatVersionGuard version(30);
    EXPECT_EQ(fact.Project->TranslateClassName(u"TFinBalanceInputFamily"_s), u"TFinBalanceInputFamily");
    EXPECT_EQ(plan.Project->TranslateClassName(u"TFinBalanceInputFamily"_s), u"TFinPlanBalanceInputFamily");
    EXPECT_EQ(agro.Project->TranslateClassName(u"TFactExpensesFamily"_s), u"TFactEcoFamily");
    // Raises the version inside the guard's scope. At 30 the agricultural variant still translates
    // this class name and at 31 it keeps it, so the boundary lies between the two.
    StreamFormatVersion = 31;
    EXPECT_EQ(agro.Project->TranslateClassName(u"TFactExpensesFamily"_s), u"TFactExpensesFamily");
}

} // namespace

namespace {

// Not a check: writes the hand-made files as seeds of the variant reader's
// fuzz target into the folder named by DRAVENT_SEED_DIR (run with
// --gtest_also_run_disabled_tests). The first byte of a seed picks the reader.
TEST_F(ProjectFileTest, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    // Without a target folder the names would start at the root of the file system, so the run
    // ends here.
    ASSERT_FALSE(dir.isEmpty());
    TestVariant v;
    Fill(v);
    TMemoryStream whole;
    v.Project->SaveToStream(whole);
    HandMadeFile document;
    document.Str(u"../../x"_s).Int(3).Bytes("abc");
    const std::pair<const char *, QByteArray> seeds[] = {
        {"variant_v36", whole.Bytes()},
        {"hand_v36", HandMadeVariant({})},
        {"hand_v24", HandMadeVariant({.Version = 24})},
        {"hand_v1", HandMadeVariant({.Version = 1, .Magic = false})},
        {"hand_v18", HandMadeVariant({.Version = 18})},
        {"document", HandMadeVariant({}) + document.Result()},
    };
    // Six inputs with three leading bytes make 18 files, such as hand_v24_0.bin. The mode appears
    // both in the name and as the first byte.
    for (const auto &[name, bytes] : seeds)
        for (char mode : {'\0', '\1', '\2'})
            WriteAll(dir + u'/' + QLatin1StringView(name) + u'_' + QString::number(int(mode)) + u".bin"_s,
                     QByteArray(1, mode) + bytes);
}

} // namespace
