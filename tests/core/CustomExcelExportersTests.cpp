// The workbook exporter base: its state flags and their event, the sheets it
// owns and the current one, and the check that a target file may be written.
#include "common/RecordingSheets.h"
#include "common/ScriptedMessageService.h"
#include "core/CustomExcelExporters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A sheet that counts how many of its kind are alive.
class CountedSheet final : public RecordingSheet
{
public:
    // The counter is held by reference and must outlive the sheet, whose destructor still writes
    // to it.
    explicit CountedSheet(int &Alive) : FAlive(Alive) { ++FAlive; }
    ~CountedSheet() override { --FAlive; }

private:
    int &FAlive;
};

// Holds the arguments of one report; the defaulted comparison lets whole event lists be compared
// at once.
struct StateEvent {
    TExcelStates Enter;
    TExcelStates Leave;
    bool operator==(const StateEvent &) const = default;
};

TEST(CustomExcelExporter, AStateChangeIsReportedOnlyWhenItChangesSomething)
{
    TCustomExcelExporter exporter;
    std::vector<StateEvent> events;
    // This handler fits the first change alone, because it expects the state to be still empty
    // when the report arrives. It is replaced after Connect, when the state is no longer empty.
    exporter.OnStateChange = [&](TCustomExcelExporter *Sender, TExcelStates Enter, TExcelStates Leave) {
        EXPECT_EQ(Sender, &exporter);
        EXPECT_EQ(Sender->State(), TExcelStates{}) << "reported before the change";
        events.push_back({Enter, Leave});
    };
    EXPECT_TRUE(exporter.Connect());
    EXPECT_EQ(exporter.State(), TExcelStates{efConnected});
    exporter.OnStateChange = [&](TCustomExcelExporter *, TExcelStates Enter, TExcelStates Leave) {
        events.push_back({Enter, Leave});
    };
    exporter.DoStateChange({efConnected}, {});   // already connected
    // The one event is that of Connect; entering a state already held adds none.
    EXPECT_EQ(events.size(), 1u);

    // Named on both sides: reported, and absent afterwards, set before or not.
    for (const bool before : {false, true}) {
        exporter.SetStates({efBookLoading}, before);
        // Cleared after SetStates, so that only the report of the next call is compared.
        events.clear();
        exporter.DoStateChange({efBookLoading}, {efBookLoading});
        EXPECT_EQ(events, (std::vector<StateEvent>{{{efBookLoading}, {efBookLoading}}}));
        // Leaving wins over entering. With the flag unset before, the state ends as it began, yet
        // the event is still raised.
        EXPECT_FALSE(exporter.State().Contains(efBookLoading));
    }

    exporter.SetStates({efBookAttached}, true);
    const TExcelStates three{efConnected, efBookAttached, efBookLoaded};
    // Connected and attached are set but loaded is not: StatesSet wants all the named flags,
    // StateSet is content with one. This also explains the empty set, which is true for "all" and
    // false for "any".
    EXPECT_FALSE(exporter.StatesSet(three));
    EXPECT_TRUE(exporter.StateSet(three));
    EXPECT_TRUE(exporter.StatesSet({}));
    EXPECT_FALSE(exporter.StateSet({}));

    EXPECT_TRUE(exporter.DetachWorkBook());
    EXPECT_TRUE(exporter.Disconnect());
    EXPECT_EQ(exporter.State(), TExcelStates{});
    // The base exporter creates no sheet of its own and declines to set separators.
    EXPECT_EQ(exporter.MakeNewSheet(), nullptr);
    EXPECT_FALSE(exporter.TrySetNumberSeparators(u' ', u','));
}

TEST(CustomExcelExporter, TheExporterOwnsItsSheetsAndForgetsACurrentSheetItFrees)
{
    // Declared outside the inner block so that it outlives the exporter and can be read after the
    // exporter is destroyed.
    int alive = 0;
    const auto sheet = [&alive] { return std::make_unique<CountedSheet>(alive); };
    {
        TCustomExcelExporter exporter;
        int stateEvents = 0;
        exporter.OnStateChange = [&](TCustomExcelExporter *, TExcelStates, TExcelStates) { ++stateEvents; };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(exporter.AddSheet(sheet()), i);
        EXPECT_EQ(alive, 3);
        // Adding sheets selects none of them.
        EXPECT_EQ(exporter.CurrentSheetIndex(), -1);
        exporter.SetCurrentSheetIndex(1);
        TCustomSheet *second = exporter.GetSheets(1);
        EXPECT_EQ(exporter.CurrentSheet(), second);
        // An index outside the list, above or below, leaves the current sheet as it was.
        exporter.SetCurrentSheetIndex(5);
        exporter.SetCurrentSheetIndex(-1);
        EXPECT_EQ(exporter.CurrentSheet(), second);
        EXPECT_EQ(exporter.GetSheets(3), nullptr);
        EXPECT_EQ(exporter.GetSheets(-1), nullptr);

        // A replaced sheet goes back to the caller, and with it the current one.
        std::unique_ptr<TCustomSheet> replaced = exporter.SetSheets(1, sheet());
        EXPECT_EQ(replaced.get(), second);
        EXPECT_EQ(exporter.CurrentSheet(), nullptr);
        // Until this reset the replaced sheet was alive in the caller's hands beside the three in
        // the list.
        replaced.reset();
        EXPECT_EQ(alive, 3);
        // The sheet handed back is a temporary that dies at the end of this statement, so the
        // count stays at three.
        EXPECT_NE(exporter.SetSheets(7, sheet()), nullptr) << "out of range: handed back";
        EXPECT_EQ(alive, 3);

        // A sheet is selected first, so that clearing the list has a current pointer to drop.
        exporter.SetCurrentSheetIndex(2);
        exporter.ClearSheetList();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(exporter.SheetCount(), 0);
        EXPECT_EQ(exporter.CurrentSheet(), nullptr) << "no pointer to a freed sheet";

        exporter.AddSheet(sheet());
        exporter.AddSheet(sheet());
        exporter.Connect();
        // The single event comes from Connect; adding, replacing, selecting and clearing sheets
        // raised none.
        EXPECT_EQ(stateEvents, 1);
    }
    EXPECT_EQ(alive, 0) << "the exporter frees the sheets it still holds";
}

TEST(CustomExcelExporter, TheCurrentSheetTakesTheAutoFitOfTheExporter)
{
    RecordingSheetExporter workbook;
    workbook.AutoFitCol({1, 1, 2, 2});   // no sheet yet: nothing
    ASSERT_TRUE(workbook.Connect());
    workbook.MakeNewSheet();
    workbook.AutoFitCol({1, 1, 2, 2});
    workbook.AutoFitRow({1, 3, 2, 4});
    // The fits go to the current sheet, which after MakeNewSheet is the one at index 1; the sheet
    // at index 0 must stay untouched.
    EXPECT_TRUE(workbook.SheetAt(0)->FittedCols.empty());
    EXPECT_EQ(workbook.SheetAt(1)->FittedCols, (std::vector<TxlCellRect>{{1, 1, 2, 2}}));
    EXPECT_EQ(workbook.SheetAt(1)->FittedRows, (std::vector<TxlCellRect>{{1, 3, 2, 4}}));
}

TEST(CustomExcelExporter, ATargetFileIsCheckedWithoutBeingCreatedOrEmptied)
{
    // Records the messages, so the test can demand none for writable targets and exactly one for
    // the folder.
    ScriptedMessageService messages;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString missing = dir.filePath(u"Баланс.xlsx"_s);
    EXPECT_TRUE(CheckFileWritable(missing));
    EXPECT_FALSE(QFile::exists(missing)) << "nothing created";

    const QString existing = dir.filePath(u"Отчет.xlsx"_s);
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK old workbook");
    }
    EXPECT_TRUE(CheckFileWritable(existing));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the content catches a check that opens the file in a truncating mode.
    EXPECT_EQ(file.readAll(), QByteArray("PK old workbook")) << "not emptied";
    EXPECT_EQ(messages.Count(), 0);

    // A folder cannot be opened for writing, not even by root.
    const QString folder = dir.filePath(u"Книга.xlsx"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(CheckFileWritable(folder));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Kind, mdtError);
    // The expected text takes its error description from strerror, since the wording depends on
    // the system.
    EXPECT_EQ(messages.Last().Text, u"Невозможно открыть файл: %1 ошибка %2 \n(%3)"_s.arg(
                                        folder, QString::number(EISDIR), QString::fromLocal8Bit(std::strerror(EISDIR))));
}

TEST(CustomExcelExporter, SameTrimmedTextIgnoresBlanksAtTheEndsAndLetterCase)
{
    // Letter case must be ignored for Cyrillic as well as Latin; blanks inside the text still
    // count, as the third case shows.
    EXPECT_TRUE(SameTrimmedText(u"  Лист1 "_s, u"лИСТ1"_s));
    EXPECT_TRUE(SameTrimmedText(u"\tBook"_s, u"BOOK\n"_s));
    EXPECT_FALSE(SameTrimmedText(u"Лист 1"_s, u"Лист1"_s));
    EXPECT_FALSE(SameTrimmedText(u"Лист1"_s + QChar(0x00A0), u"Лист1"_s)) << "a no-break space is no blank";
}

} // namespace
