// The export written as a package: which parts exist and how they refer to
// each other, and what Execute does with the target: replaced only by a
// complete package, left as it was by a failure or a cancel, refused when
// the library cannot write its kind, reported when its folder takes no file,
// and opened when done.
#include "PlessaTestSupport.h"

#include "common/FailingDisks.h"
#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Runs whole exports into a temporary folder and judges them by what is left there: the parts of
// the package, the bytes of an older file, the folder listing and the messages. The tests share
// one export, one message recorder and the Opened list, which the OpenFile hook fills.
// DocxDesktop() holds hooks that outlive a single test, so the fixture resets them at both ends,
// and tests swap single hooks to play a cancel, a chosen target or a missing application. File
// name and permission have to be set before Execute, which ExecuteTo does on each call; a result
// of 0 means the package was written.
struct PackageTest : ::testing::Test {
    FixedFonts Fonts;
    ScriptedMessageService Messages;
    QTemporaryDir Dir;
    TRTFPtr<TDocxExport> Export = NewExport();
    QStringList Opened;

    // The hooks are cleared first and OpenFile is set after that, since the reset would wipe it.
    // The header text has quotes in it, so the header part is well-formed only if its text is
    // written properly for XML, and a header that isn't empty makes the package contain
    // header1.xml.
    PackageTest()
    {
        DocxDesktop() = {};
        DocxDesktop().OpenFile = [this](const QString &F) {
            Opened << F;
            return true;
        };
        Export->SetHeader(u"Программный комплекс \"Name \""_s);
    }
    // The OpenFile hook holds a pointer to this fixture. Left in place, it would be called with a
    // dead object by a later export.
    ~PackageTest() override { DocxDesktop() = {}; }

    // The default name is Cyrillic, so the tests that use it also take a path outside ASCII
    // through writing, messages and opening.
    QString Target(const QString &Name = u"Отчет.docx"_s) const { return Dir.filePath(Name); }
    // Both settings are given anew on each call, so a permission used in one step of a test does
    // not leak into the next. A test of an export without a target has to call Execute directly.
    qint32 ExecuteTo(const QString &File, TPermissionType Permission = ptOverWrite)
    {
        Export->SetFileName(File);
        Export->SetPermission(Permission);
        return Export->Execute();
    }
    // ASSERT_TRUE leaves only this helper, not the test that called it, and it needs the void
    // return type. The file is closed when f goes out of scope, so the data is on disk once the
    // call returns.
    static void WriteFile(const QString &Path, const QByteArray &Data)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
    }
    // A file that cannot be opened gives a marker instead of an empty array, so a lost target
    // cannot pass for an empty one in a comparison.
    static QByteArray ReadFile(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(PackageTest, AnExportWithoutDocumentsIsAWholePackage)
{
    // The last message is asked for only when there is one, because a failed export need not have
    // left any.
    ASSERT_EQ(ExecuteTo(Target()), 0) << (Messages.Count() ? Messages.Last().Text.toStdString() : "");
    const QMap<QString, QByteArray> parts = PackageParts(Target());
    // QMap keeps its keys sorted by character code, so the expected list must be too: "[" (0x5B),
    // then "_" (0x5F), then the small letters. A new part has to be put at its sorted place.
    EXPECT_EQ(parts.keys(), (QStringList{u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"_rels/document.xml.rels"_s,
                                         u"document.xml"_s, u"footer1.xml"_s, u"header1.xml"_s, u"styles.xml"_s}));
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(it.value())) << it.key().toStdString();
    }
    // The ids run on through the parts: footer rId04, header rId05, styles rId06. The document
    // part refers to footer and header by these same ids, so a change of order here must reach the
    // references too.
    const QString rels = QString::fromUtf8(parts.value(u"_rels/document.xml.rels"_s));
    EXPECT_TRUE(rels.contains(u"Id=\"rId04\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/footer\" Target=\"/footer1.xml\""_s));
    EXPECT_TRUE(rels.contains(u"Id=\"rId05\""_s) && rels.contains(u"Target=\"/header1.xml\""_s));
    EXPECT_TRUE(rels.contains(u"Id=\"rId06\""_s) && rels.contains(u"Target=\"/styles.xml\""_s));
    // With no document added the body stays empty, and so holds no reference to the header or
    // footer, though both parts exist.
    EXPECT_TRUE(Flat(QString::fromUtf8(parts.value(u"document.xml"_s))).contains(u"<w:body></w:body>"_s));
    const QString types = QString::fromUtf8(parts.value(u"[Content_Types].xml"_s));
    // Several parts end in "xml", but a content types part may declare a default for an extension
    // only once.
    EXPECT_EQ(types.count(u"<Default Extension=\"xml\""_s), 1);
    EXPECT_TRUE(types.contains(u"<Override PartName=\"/header1.xml\""_s));
    // One successful run opens the file exactly once, with the path the caller gave.
    EXPECT_EQ(Opened, QStringList{Target()});

    // The page of the last document refers to the header and footer.
    Export->AddDocument()->AddParagraph()->AddText()->SetText(u"Баланс"_s);
    ASSERT_EQ(ExecuteTo(Target()), 0);
    const QString document = QString::fromUtf8(PackageParts(Target()).value(u"document.xml"_s));
    EXPECT_TRUE(document.contains(u"<w:footerReference w:type=\"default\" r:id=\"rId04\" />"_s));
    EXPECT_TRUE(document.contains(u"<w:headerReference w:type=\"default\" r:id=\"rId05\" />"_s));
}

// A part that is left out takes no id, so the parts after it move up: styles go from rId06 to
// rId05 without the header, and to rId04 when the footer is gone as well.
TEST_F(PackageTest, AnEmptyHeaderTextWritesNoHeaderPart)
{
    Export->SetHeader(QString());
    ASSERT_EQ(ExecuteTo(Target()), 0);
    const QMap<QString, QByteArray> parts = PackageParts(Target());
    EXPECT_FALSE(parts.contains(u"header1.xml"_s));
    const QString rels = QString::fromUtf8(parts.value(u"_rels/document.xml.rels"_s));
    EXPECT_TRUE(rels.contains(u"Id=\"rId05\""_s) && rels.contains(u"Target=\"/styles.xml\""_s));
    // The word must be missing from the relationships, the content types and the document alike;
    // one reference left behind would point at a part the package does not have.
    EXPECT_FALSE(rels.contains(u"header"_s));
    EXPECT_FALSE(QString::fromUtf8(parts.value(u"[Content_Types].xml"_s)).contains(u"header"_s));
    EXPECT_FALSE(QString::fromUtf8(parts.value(u"document.xml"_s)).contains(u"headerReference"_s));

    // The header text is still empty here, so this run has neither header nor footer.
    Export->SetUseFooter(false);
    ASSERT_EQ(ExecuteTo(Target()), 0);
    EXPECT_TRUE(QString::fromUtf8(PackageParts(Target()).value(u"_rels/document.xml.rels"_s))
                    .contains(u"Id=\"rId04\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/styles\""_s));
}

TEST_F(PackageTest, AFailedOrCancelledExportLeavesTheTargetAsItWas)
{
    const QByteArray old = "the document written last week";
    // These bytes are no zip archive, which is what the append case further down relies on.
    WriteFile(Target(), old);
    Export->AddDocument()->AddParagraph()->AddText()->SetText(u"новое"_s);

    // Cancel in the progress window: the document is finished, the run ends.
    struct Cancelling final : IDocxProgress {
        void SetRange(int) override {}
        void SetPosition(int) override {}
        void SetSubRange(int) override {}
        void SetSubPosition(int) override {}
        void SetTitle(const QString &) override {}
        bool Terminated() override { return true; }
    };
    // Terminated answers true from the first time it is asked. The hook makes a new progress
    // object for each run, as ownership passes to the caller.
    DocxDesktop().MakeProgress = [] { return std::make_unique<Cancelling>(); };
    EXPECT_EQ(ExecuteTo(Target()), 1);
    EXPECT_EQ(Messages.Last().Text, u"Вывод прерван пользователем"_s);
    EXPECT_EQ(ReadFile(Target()), old);
    // Without this reset the next two runs would also end as cancelled and never reach the
    // refusals they are meant to show.
    DocxDesktop().MakeProgress = nullptr;

    // A file that is no package of this library takes nothing appended.
    EXPECT_EQ(ExecuteTo(Target(), ptAppend), 1);
    EXPECT_EQ(ReadFile(Target()), old);

    // Permission none without the caller's offer to append.
    EXPECT_EQ(ExecuteTo(Target(), ptNone), 1);
    EXPECT_EQ(Messages.Last().Text, u"Общая ошибка вывода в DocX"_s);
    EXPECT_EQ(ReadFile(Target()), old);

    // Hidden files are listed too, so a temporary file left by any of the three runs would show up
    // as a second name.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Отчет.docx"_s});
    EXPECT_TRUE(Opened.isEmpty());
}

// A disk that fails part of the way through the package (its first byte,
// the middle, the last byte that makes it whole), or takes it whole and
// refuses to put it in place of the document written before (full, no
// rights, read-only): that document stays as it was, no partial file is
// left, and the message names the file and the reason, not another
// application holding it.
TEST_F(PackageTest, ADiskThatFailsHalfWayLeavesTheOldDocumentAndSaysSo)
{
    // The numbers differ from line to line (0, 7919, 15838 and so on), so the paragraphs are not
    // plain repeats and the package gets a fair size.
    for (int i = 0; i < 200; ++i)
        Export->AddDocument()->AddParagraph()->AddText()->SetText(u"Строка отчета %1"_s.arg(i * 7919));
    const QString probe = Target(u"Образец.docx"_s);
    // A run on a working disk measures the package. The failure points below are offsets into that
    // size, so they hit the first, middle and last byte only as long as the same export gives a
    // package of the same length.
    ASSERT_EQ(ExecuteTo(probe), 0);
    const qint64 size = QFileInfo(probe).size();
    // The three offsets must lie well apart; in a tiny package the middle would be nearly the same
    // case as the ends.
    ASSERT_GT(size, 4000);
    const QByteArray old = "the document written last week";
    WriteFile(Target(), old);
    // The probe run was opened and recorded. Only after clearing does an empty list at the end
    // prove that no failed run opened anything.
    Opened.clear();
    for (const DiskFailure &c : DiskFailures({0, size / 2, size - 1})) {
        SCOPED_TRACE(c);
        Messages.Clear();
        // EXPECT is used inside the lambda because ASSERT would leave only the lambda. The old
        // file is read back after the call, not inside it.
        OnFailingDisk(c, [&] { EXPECT_EQ(ExecuteTo(Target()), 1); });
        // An assertion that stops the test, since the next check reads the last message.
        ASSERT_EQ(Messages.Count(), 1);
        // Both values go into one arg call, which fills the markers in a single pass, so a percent
        // sign in the path is not taken for a marker.
        EXPECT_EQ(Messages.Last().Text, u"Файл \"%1\" не записан: %2. Прежнее содержимое файла не изменено."_s.arg(
                                            QDir::toNativeSeparators(Target()), c.Reason));
        EXPECT_EQ(ReadFile(Target()), old);
        // The listing comes sorted by name, and the probe file comes before the target. A third
        // entry would be a partial file left behind.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{u"Образец.docx"_s, u"Отчет.docx"_s}));
    }
    EXPECT_TRUE(Opened.isEmpty());
    // The same export on a disk with room writes the whole package.
    ASSERT_EQ(ExecuteTo(Target()), 0);
    // The packages are compared part by part and not as raw files, so details of the container
    // itself do not matter.
    EXPECT_EQ(PackageParts(Target()), PackageParts(probe));
}

TEST_F(PackageTest, TargetsTheLibraryCannotWriteEndInAMessage)
{
    // Two foreign extensions and no extension at all are refused in the same way, with result 1,
    // one message and no file created.
    for (const QString &name : {u"Отчет.txt"_s, u"Отчет.htm"_s, u"Отчет"_s}) {
        Messages.Clear();
        EXPECT_EQ(ExecuteTo(Target(name)), 1) << name.toStdString();
        ASSERT_EQ(Messages.Count(), 1);
        EXPECT_TRUE(Messages.Last().Text.contains(u"только документы DocX"_s));
        EXPECT_FALSE(QFileInfo::exists(Target(name)));
    }
    // The setter is accepted but changes nothing: the value reads true before and after it is set
    // to false.
    EXPECT_TRUE(Export->GetHtmlHidden());
    Export->SetHtmlHidden(false);
    EXPECT_TRUE(Export->GetHtmlHidden());

    // A folder that is not there: the file and the reason.
    Messages.Clear();
    // The export does not create the missing folder; it reports the full path with the reason.
    EXPECT_EQ(ExecuteTo(Dir.filePath(u"нет/Отчет.docx"_s)), 1);
    ASSERT_EQ(Messages.Count(), 1);
    EXPECT_EQ(Messages.Last().Text, u"Файл \"%1\" не записан: папка не найдена."_s.arg(
                                        QDir::toNativeSeparators(Dir.filePath(u"нет/Отчет.docx"_s))));
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(PackageTest, TheTargetIsChosenWhenTheCallerGaveNone)
{
    // Execute is called directly, as ExecuteTo would set a name. The fixture left ChooseTarget
    // empty, so there is neither a name nor anyone to ask, and the run fails.
    EXPECT_EQ(Export->Execute(), kRTFFailed);
    // A false answer means that nothing was chosen, and gives the same result as having no hook.
    DocxDesktop().ChooseTarget = [](QString &, TPermissionType &) { return false; };
    EXPECT_EQ(Export->Execute(), kRTFFailed);
    // The hook hands its choice back through both references and must return true for it to count.
    DocxDesktop().ChooseTarget = [this](QString &File, TPermissionType &Permission) {
        File = Target(u"Выбранный.docx"_s);
        Permission = ptOverWrite;
        return true;
    };
    EXPECT_EQ(Export->Execute(), 0);
    EXPECT_TRUE(QFileInfo::exists(Target(u"Выбранный.docx"_s)));
    // The count covers all three runs, so the two that ended without a target did so silently,
    // unlike a refused file name.
    EXPECT_EQ(Messages.Count(), 0);
}

TEST_F(PackageTest, AFileNothingOpensIsToldAndNotOpenedWhenNotWanted)
{
    QStringList notices;
    // This replaces the fixture's recorder. False says that nothing opened the file; the export
    // then reports the path through NoApplication but still returns 0, because the package was
    // written.
    DocxDesktop().OpenFile = [](const QString &) { return false; };
    DocxDesktop().NoApplication = [&notices](const QString &F) { notices << F; };
    EXPECT_EQ(ExecuteTo(Target()), 0);
    EXPECT_EQ(notices, QStringList{Target()});
    Export->SetAutoShowWord(false);
    EXPECT_EQ(ExecuteTo(Target()), 0);
    // The list was not cleared in between, so one entry means that the second run, with showing
    // switched off, added no notice.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(PackageTest, PicturesCarryTheirImagesRelationshipsAndContentTypes)
{
    TRTFPtr<IRTFDocument> doc = Export->AddDocument();
    TRTFPtr<IRTFPicture> bitmap = doc->AddPicture();
    TRTFPtr<IRTFPicture> photo = doc->AddPicture();
    // These three values were not set by the test; they are what a new picture starts with.
    EXPECT_EQ(bitmap->GetHorzAlignment(), rhaCentered);
    EXPECT_EQ(bitmap->GetPictureWidth(), 630);
    EXPECT_EQ(bitmap->GetSaveType(), pstEMBED);
    // 9 is not a known picture kind. The call is ignored as a whole and the kind stays rptNone
    // until the valid call that follows.
    bitmap->SetPictureHandle(7, TRTFPictureType(9));
    EXPECT_EQ(bitmap->GetPictureKind(), rptNone);
    bitmap->SetPictureHandle(7, rptBitmap);
    photo->SetPictureHandle(8, rptJpeg);
    photo->SetPictureWidth(50);
    // The mask has one bit per side, so one call sets left and top together. Reading back with
    // more than one bit gives -1, even where the sides are equal; a single side is read through
    // GetCrops. The value 1.0 comes out as 567 twips, which is one centimetre (1440 / 2.54 =
    // 566.9, rounded).
    photo->SetCrop(1 << psLeft | 1 << psTop, 1.0);
    EXPECT_EQ(photo->GetCrop(1 << psLeft | 1 << psTop), -1);
    EXPECT_EQ(photo->GetCrop(15), -1);
    EXPECT_EQ(dynamic_cast<TDocxPicture *>(photo.Get())->GetCrops(psTop), 567);
    // The caller stores the images where the pictures say.
    EXPECT_TRUE(bitmap->GetPicturePath().endsWith(u"/media/image1.bmp"_s));
    // Asking for the path again must not allot another image number, or the caller would store the
    // file under one name and the package would look for another.
    EXPECT_EQ(bitmap->GetPicturePath(), bitmap->GetPicturePath());
    // The content is plain text, no real image, so the check of the parts shows that the bytes are
    // copied without being decoded.
    WriteFile(bitmap->GetPicturePath(), "BM bitmap");
    WriteFile(photo->GetPicturePath(), "JPEG photo");

    ASSERT_EQ(ExecuteTo(Target()), 0) << (Messages.Count() ? Messages.Last().Text.toStdString() : "");
    const QMap<QString, QByteArray> parts = PackageParts(Target());
    EXPECT_EQ(parts.value(u"media/image1.bmp"_s), "BM bitmap");
    EXPECT_EQ(parts.value(u"media/image2.jpg"_s), "JPEG photo");
    const QString rels = QString::fromUtf8(parts.value(u"_rels/document.xml.rels"_s));
    EXPECT_TRUE(rels.contains(u"Id=\"Pict02\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/image\" Target=\"media/image2.jpg\""_s));
    const QString types = QString::fromUtf8(parts.value(u"[Content_Types].xml"_s));
    // jpg comes first although the bitmap was added first. indexOf gives -1 for a missing entry,
    // which would satisfy "less than", so the next check makes sure that jpg is really there.
    EXPECT_LT(types.indexOf(u"<Default Extension=\"jpg\" ContentType=\"image/jpg\" />"_s),
              types.indexOf(u"<Default Extension=\"bmp\" ContentType=\"image/bmp\" />"_s));
    EXPECT_GE(types.indexOf(u"Extension=\"jpg\""_s), 0);
    const QString document = QString::fromUtf8(parts.value(u"document.xml"_s));
    // The shape type is written once for the whole document, before the second picture, and is not
    // repeated for each shape.
    EXPECT_EQ(document.count(u"<v:shapetype>"_s), 1);
    EXPECT_LT(document.indexOf(u"<v:shapetype>"_s), document.indexOf(u"Picture ID = Pict02"_s));
    // Only the width was set, to 50; the height of 370 is the picture's starting value.
    EXPECT_TRUE(document.contains(u"<v:shape style=\"width: 50.00pt;height:370.00pt\">"_s));
    EXPECT_TRUE(document.contains(u"<v:imagedata r:id=\"Pict02\" o:title=\"\" />"_s));
    // Two pictures in a row are kept apart.
    EXPECT_TRUE(Flat(document).contains(u"</w:p><w:p /><!-- Picture ID = Pict02  -->"_s));
    QDomDocument parsed;
    EXPECT_TRUE(parsed.setContent(parts.value(u"document.xml"_s)));
}
