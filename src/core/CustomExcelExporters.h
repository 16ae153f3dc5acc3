#pragma once
// The workbook exporter: one object stands for one spreadsheet workbook that
// an export fills, whatever engine writes it. It keeps its connection state as
// a set of flags with a change event, owns the workbook's sheets, knows the
// current sheet and the target file, and names the sheets so that a workbook
// accepts them. Also the helpers both back ends use: a name comparison and a
// check that a target file may be overwritten.

#include "core/ExportSheets.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum TExcelState : quint8 {
    efConnecting,            // a connection to the engine is being made
    efConnected,             // the engine or target is ready to receive sheets
    efBookAttached,          // a workbook is attached
    efBookLoading,
    efBookLoaded,
    efBookClosePending,      // the attached workbook is to be closed
    efBookParsing,           // the sheet list is being rebuilt from the workbook
    efSavedSystemSettings,   // the engine's settings are to be restored
};
// One byte, bit n for the state of ordinal n.
using TExcelStates = TFlagSet<TExcelState, 8, 1>;

class TCustomExcelExporter;
using TExcelChangeEvent = std::function<void(TCustomExcelExporter *Sender, TExcelStates Enter, TExcelStates Leave)>;

class TCustomExcelExporter
{
public:
    TCustomExcelExporter();
    // Sends no state event while it goes; frees the sheets still listed.
    virtual ~TCustomExcelExporter();
    TCustomExcelExporter(const TCustomExcelExporter &) = delete;
    TCustomExcelExporter &operator=(const TCustomExcelExporter &) = delete;

    // ---- operations a back end replaces as its engine needs ------------------------
    // A window the engine may use as its parent; the base keeps none.
    virtual QObject *GetParent() const { return nullptr; }
    virtual void SetParent(QObject *) {}
    virtual void SetFileName(const QString &Value) { m_strFileName = Value; }
    // Rebuilds the sheet list from an engine workbook; the base has none.
    virtual void ParseWorkBook(const QVariant &) {}
    // Whether the engine quits when the exporter is done.
    virtual bool GetAutoQuit() const { return false; }
    virtual void SetAutoQuit(bool) {}
    // These three answer whether they succeeded.
    virtual bool DetachWorkBook();
    virtual bool Connect();
    virtual bool Disconnect();
    // Frees every sheet.
    virtual void ClearSheetList();
    // Reports an effective change to OnStateChange, then State becomes
    // (State + Enter) - Leave: a state named in both ends up absent.
    virtual void DoStateChange(TExcelStates Enter, TExcelStates Leave);
    virtual void MergeCells(const TxlCellRect &) {}
    virtual void AutoFitCol(const TxlCellRect &R);
    virtual void AutoFitRow(const TxlCellRect &R);
    // A new sheet of the back end's own class, appended and made current;
    // null when the exporter makes none.
    virtual TCustomSheet *MakeNewSheet() { return nullptr; }
    // Asks the engine to use these separators for the export; true when it did.
    virtual bool TrySetNumberSeparators(QChar ThousandSeparator, QChar DecimalSeparator);

    // ---- state ---------------------------------------------------------------
    TExcelStates State() const { return m_eExcelStates; }
    TExcelChangeEvent OnStateChange;
    // At least one member of Mask is set.
    bool StateSet(TExcelStates Mask) const;
    // Every member of Mask is set (so true for an empty mask).
    bool StatesSet(TExcelStates Mask) const;
    void SetStates(TExcelStates Mask, bool Enable);

    // ---- sheets -------------------------------------------------------------
    QString FileName() const { return m_strFileName; }
    int SheetCount() const { return m_pSheetList.Count(); }
    // Takes the sheet and answers its index.
    int AddSheet(std::unique_ptr<TCustomSheet> ASheet);
    // Null outside 0..SheetCount - 1.
    TCustomSheet *GetSheets(int I) const;
    // Replaces the sheet at I and hands the replaced one back to the caller;
    // outside the list nothing changes and Value comes back.
    std::unique_ptr<TCustomSheet> SetSheets(int I, std::unique_ptr<TCustomSheet> Value);
    // The sheet that receives the next table; setting it does not activate it.
    TCustomSheet *CurrentSheet() const { return m_pCurrentSheet; }
    void SetCurrentSheet(TCustomSheet *Value) { m_pCurrentSheet = Value; }
    // -1 when the current sheet is not listed; an index outside the list
    // changes nothing.
    int CurrentSheetIndex() const;
    void SetCurrentSheetIndex(int Value);
    void ActivateFirstSheet();

protected:
    TemplateList<TCustomSheet *> &SheetList() { return m_pSheetList; }

private:
    TemplateList<TCustomSheet *> m_pSheetList;
    TExcelStates m_eExcelStates;
    QString m_strFileName;
    TCustomSheet *m_pCurrentSheet = nullptr;
};

// The exporter the spreadsheet back ends derive from: its sheets get their tab
// names through NameSheet, one rule for every caller.
class TSheetExporter : public TCustomExcelExporter
{
public:
    // Gives a listed sheet its tab name: ValidSheetName of Name at the sheet's
    // position, distinct from the names of the other sheets of the workbook.
    // The result is the name given; an unlisted or null sheet is ignored.
    QString NameSheet(TCustomSheet *Sheet, const QString &Name);
    // The tab names of the sheets, in workbook order.
    QStringList SheetNames() const;
};

// The name a sheet of a workbook gets: the normalised caption, "Лист<n>" when
// nothing of it is left (n the sheet's position in the workbook), and on a
// clash with one of Taken (compared without regard to case) "_2", "_3", ...
// within the 31 characters.
QString ValidSheetName(const QString &AName, const QStringList &Taken = QStringList(), int Position = 1);

// A and B without their blanks and control characters at either end are the
// same text, letter case aside.
bool SameTrimmedText(const QString &A, const QString &B);

// Whether a file may be written: true for a name no file has yet (nothing is
// created); an existing file is opened for writing, neither truncated nor
// created, and closed at once. A failure is shown in the error box with the
// system's code and message, and the answer is false.
bool CheckFileWritable(const QString &FileName);
