// The entry points as the program calls them: libTholmir.so loaded by its
// absolute path from the build's program folder, the organisation manager
// being the stand-in beside it.
#include "TholmirFixtures.h"

#include "core/VariantWizardRecords.h"

#include <QComboBox>
#include <QLibrary>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <array>
#include <cstring>

namespace {

// Calls the wizard only through the four functions resolved from the library. InitDll must have
// succeeded before a test calls the others, and Destroy closes each test.
class WizardEntries : public WizardFolder
{
protected:
    void SetUp() override
    {
        WizardFolder::SetUp();
        m_library.setFileName(QStringLiteral(DRAVENT_LIBRARY_DIR "/libTholmir.so"));
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        InitDll = reinterpret_cast<TInitDLLProc>(m_library.resolve(kInitDLLEntry));
        CreateAndShow = reinterpret_cast<TCreateAndShowWizardProc>(m_library.resolve(kCreateAndShowWizardEntry));
        Destroy = reinterpret_cast<TDestroyWizardProc>(m_library.resolve(kDestroyWizardEntry));
        SelectOkved = reinterpret_cast<TSelectOkvedProc>(m_library.resolve(kSelectOkvedEntry));
        // resolve() gives null for a name the library does not export. This check stops the set-up
        // before such a pointer is called.
        ASSERT_TRUE(InitDll && CreateAndShow && Destroy && SelectOkved);
        TZorvProjectInfoStruct info;
        ClearZorvProjectInfoStruct(info);
        info.nZorvID = kZorvProductCode;
        info.nProgState = kZorvProgState;
        info.strHLPFile = "Dravent.hlp";
        ASSERT_TRUE(InitDll(&info));
        KvorInitProjectCreateStruct(&Record);
        Record.PrjEntName.Set(u"Альфа"_s);
        // A hand-over the wizard must never leave behind.
        Record.Reserved = &Record;
    }
    void TearDown() override
    {
        // Destroy is called while the folders and the clock of the fixture are still in place; the
        // base class resets them afterwards.
        EXPECT_TRUE(Destroy());
        WizardFolder::TearDown();
    }

    template <class T>
    static T *Find(QDialog *D, const char *Name)
    {
        return Child<T>(D, Name);
    }
    static void Click(QDialog *D, const QString &Caption) { QTest::mouseClick(ButtonIn(D, Caption), Qt::LeftButton); }
    static void TypeName(QDialog *D, const QString &Name)
    {
        auto *edit = Find<QLineEdit>(D, "VarNameEd");
        edit->setFocus();
        TypeText(edit, Name);
    }

    TInitDLLProc InitDll = nullptr;
    TCreateAndShowWizardProc CreateAndShow = nullptr;
    TDestroyWizardProc Destroy = nullptr;
    TSelectOkvedProc SelectOkved = nullptr;
    TProjectCreateStruct Record;

private:
    QLibrary m_library;
};

TEST_F(WizardEntries, NewVariantRouteFillsTheRecordAndAnswersOne)
{
    // The lambda runs while CreateAndShow is waiting in the modal wizard, so it has to be
    // registered first. It goes through both pages and ends with OK.
    WhenModal<QDialog>([](QDialog *D) {
        TypeName(D, u"Бюджет"_s);
        Click(D, u"Впере&д >"_s);
        auto *upDown = Find<QSpinBox>(D, "EUpDown");
        upDown->setFocus();
        // The end year goes from the proposed 2025 to 2026, which moves the stored end to 1
        // October 2026.
        QTest::keyClick(upDown, Qt::Key_Up);
        Click(D, u"OK"_s);
    });
    EXPECT_EQ(CreateAndShow(&Record, kWizardNewVariant), kWizardDefinedNew);
    // The unary plus hands the check a plain value instead of a reference to the record's field.
    EXPECT_EQ(+Record.Reserved, nullptr);
    EXPECT_EQ(Record.PrjPrjName.Get(), u"Бюджет"_s);
    EXPECT_EQ(Record.PrjEntName.Get(), u"Альфа"_s);
    EXPECT_NE(+Record.PrjIsFact, 0);
    EXPECT_EQ(+Record.PrjProjectType, ptFact);
    EXPECT_EQ(+Record.PrjEntType, 1);
    EXPECT_EQ(+Record.PrjTimeType, ttQUARTER);
    // From the first quarter of last year to the third of this one, raised by a year.
    EXPECT_EQ(+Record.PrjFromTime, EncodeDate(2024, 4, 1));
    EXPECT_EQ(+Record.PrjToTime, EncodeDate(2026, 10, 1));
    EXPECT_EQ(+Record.PrjCurrencyCode, 810);
    EXPECT_EQ(+Record.PrjScaleID, 3);
    EXPECT_EQ(+Record.PrjVarNum, kUnsetRecordValue);
    EXPECT_EQ(+Record.PrjIDGuide, -1);
    EXPECT_EQ(+Record.Size, kProjectCreateStructSize);
}

TEST_F(WizardEntries, ChangeModeConfirmedAnswersTwo)
{
    // A yearly fact variant in marks with scale 0. Both are unusual values that the second page
    // must show and hand back unchanged.
    Record.PrjPrjName.Set(u"Факт"_s);
    Record.PrjIsFact = -1;
    Record.PrjEntType = 2;
    Record.PrjTimeType = ttYEAR;
    Record.PrjFromTime = EncodeDate(2024, 1, 1);
    Record.PrjToTime = EncodeDate(2025, 1, 1);
    Record.PrjCurrencyCode = 48;
    Record.PrjScaleID = 0;
    WhenModal<QDialog>([](QDialog *D) {
        Click(D, u"Впере&д >"_s);
        // The mark is the sixth entry, present because the record already uses it.
        EXPECT_EQ(Find<QComboBox>(D, "comboCurrency")->count(), 6);
        EXPECT_EQ(Find<QComboBox>(D, "comboCurrency")->currentText(), u"немецкая марка"_s);
        Click(D, u"OK"_s);
    });
    EXPECT_EQ(CreateAndShow(&Record, kWizardChangeVariant), kWizardChanged);
    EXPECT_EQ(+Record.Reserved, nullptr);
    EXPECT_EQ(+Record.PrjCurrencyCode, 48);
    // The scale value is the power of ten of the scale id, so id 0 gives 1.0.
    EXPECT_EQ(+Record.PrjScaleValue, 1.0);
    EXPECT_EQ(+Record.PrjFromTime, EncodeDate(2024, 1, 1));
    EXPECT_EQ(+Record.PrjToTime, EncodeDate(2025, 1, 1));
}

TEST_F(WizardEntries, CancelOnEitherPageOrClosingAnswersMinusOne)
{
    // Cancel on the first page, Cancel on the second, Escape, and closing the window. Escape is
    // sent to the focused control, as a real key press would be.
    const std::function<void(QDialog *)> ways[] = {
        [](QDialog *D) { Click(D, u"Отмена"_s); },
        [](QDialog *D) {
            TypeName(D, u"Бюджет"_s);
            Click(D, u"Впере&д >"_s);
            Click(D, u"Отмена"_s);
        },
        [](QDialog *D) { QTest::keyClick(D->focusWidget(), Qt::Key_Escape); },
        [](QDialog *D) { D->close(); },
    };
    for (const auto &way : ways) {
        // The previous round cleared the pointer, so it is set again. Otherwise the later check
        // would pass without the call doing anything.
        Record.Reserved = &Record;
        WhenModal<QDialog>(way);
        EXPECT_EQ(CreateAndShow(&Record, kWizardNewVariant), kWizardCancelled);
        EXPECT_EQ(+Record.Reserved, nullptr);
    }
}

TEST_F(WizardEntries, OtherModesShowAFrameWithoutPages)
{
    // Mode 2 is neither of the two modes used above. The dialog still opens, but the name field of
    // the first page does not exist in it, and closing it counts as cancelling.
    WhenModal<QDialog>([](QDialog *D) {
        EXPECT_EQ(D->findChild<QLineEdit *>(u"VarNameEd"_s), nullptr);
        D->close();
    });
    EXPECT_EQ(CreateAndShow(&Record, 2), kWizardCancelled);
    EXPECT_EQ(+Record.Reserved, nullptr);
}

TEST_F(WizardEntries, ARecordOfAnotherSizeIsRefused)
{
    // No WhenModal is registered here, so both calls must return without opening a dialog. A null
    // record gets the same answer as one of the wrong size.
    Record.Size = 1023;
    EXPECT_EQ(CreateAndShow(&Record, kWizardNewVariant), kWizardCancelled);
    EXPECT_EQ(CreateAndShow(nullptr, kWizardNewVariant), kWizardCancelled);
}

TEST_F(WizardEntries, SelectOkvedWritesTheChoiceAndCancelLeavesTheBufferAlone)
{
    std::array<quint8, kSelectOkvedBufferSize> buffer;
    // The fill value makes every byte the library writes visible in the comparisons below.
    buffer.fill(0xAB);
    // Writes the code as little-endian UTF-16. The loop runs to Code.size() inclusive to add the
    // closing zero, so "10.11" takes 6 units or 12 bytes.
    const auto putCode = [&buffer](const QString &Code) {
        for (int i = 0; i <= Code.size(); ++i)
            qToLittleEndian<quint16>(i < Code.size() ? Code[i].unicode() : 0,
                                     buffer.data() + kSelectOkvedCodeOffset + 2 * i);
    };
    putCode(u"10.11"_s);
    // A full copy, so that the cancelled call is checked over the whole buffer and not just in the
    // code.
    const auto before = buffer;
    WhenModal<QDialog>([](QDialog *D) { Click(D, u"Отмена"_s); });
    EXPECT_FALSE(SelectOkved(buffer.data()));
    EXPECT_EQ(buffer, before);

    WhenModal<QDialog>([](QDialog *D) {
        auto *table = Find<QTableWidget>(D, "TBL");
        table->setFocus();
        // Ctrl+End goes to the last row, which is 10.51 in the fixture. It differs from the code
        // put in, so the result must come from the choice.
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        Click(D, u"OK"_s);
    });
    EXPECT_TRUE(SelectOkved(buffer.data()));
    // Reads up to the closing zero, so it also shows that the library ended each text with one.
    const auto wide = [&buffer](int Offset) {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.data() + Offset));
    };
    EXPECT_EQ(wide(kSelectOkvedCodeOffset), u"10.51"_s);
    EXPECT_EQ(wide(kSelectOkvedTitleOffset), u"Производство молока"_s);
    // The first byte still holds the fill, so writing the choice did not touch the start of the
    // buffer.
    EXPECT_EQ(buffer[0], 0xAB);
}

} // namespace
