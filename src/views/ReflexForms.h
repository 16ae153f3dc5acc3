#pragma once
// Reflector windows: data windows whose rows are reflectors, one per shown
// item, owned by the window and kept in row order. The window batches changes
// of its rows, may keep them sorted, finds the row of an item, exports itself
// through an export manager and asks the other windows to refresh when an
// item changes. Every grid window derives from it.
//
// The same unit keeps the process-wide expand rules (which item starts
// expanded in which kind of window) and builds the standard export manager.

#include "views/PrimaryForms.h"
#include "views/ViewExports.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TReflector;
class TReflexForm;
class TExportReflector;

using TFindReflexFunc = std::function<TReflector *(TReflexForm *Sender, TKvorItem *AItem, int AIndex)>;
using TValidateReflectorDataEvent = std::function<void(TReflector *R, Currency X, bool &IsValid)>;
using TReflexActionProc = std::function<void(TReflector *AnObject, void *Arg)>;
using TReflexCompareFunc = std::function<bool(TReflector *AnObject, void *Arg)>;

class TReflexForm : public TPrimaryForm
{
    Q_OBJECT

public:
    TReflexForm(TViewLink *AViewLink, quint16 AViewType,
                const QString &DesignCaption = QStringLiteral("Окно с рефлексами"));
    // Frees the rows.
    ~TReflexForm() override;
    const char *ClassName() const override { return "TReflexForm"; }

    int ReflexCount() const { return int(FReflexList.size()); }
    bool UpdatingView() const { return GetUpdating(); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // Null outside 0 .. ReflexCount - 1.
    TReflector *Reflectors(int Index) const;
    void SetReflectors(int Index, TReflector *Value);

    TFindReflexFunc OnFindReflector;
    TValidateReflectorDataEvent OnValidateReflectorData;
    TCompareItemsFunc OnCompareFunc;

    // ---- operations introduced, in the class's own order ----
    virtual int AddItem(TKvorItem *AItem);
    virtual int AddReflector(TReflector *R);
    virtual void DeleteReflector(int Index);
    virtual void ClearReflectors();
    virtual qint16 AskFamilyNo(TReflector *) { return FamilyNo(); }
    virtual void Rebuild() {}
    virtual bool IsValidReflectorData(TReflector *R, Currency X);
    // After the item of row R changed over the period range: $B0E0 through
    // the view link, so every window of the variant refreshes its grid.
    virtual intptr_t ItemChanged(TReflector *R, int AStart, int AStop);
    // The family the evaluation after an edit of row R starts from: the
    // family of R's item, or the window's answer for a row without one.
    virtual qint16 EditedFamilyNo(TReflector *R);
    // Whether the evaluation ItemChanged runs after an edit of row R from
    // period From evaluates every one of Rows again over From..To: their
    // families are among those it evaluates, over From to the end.
    bool EvaluatedAfterEdit(TReflector *R, const std::vector<TKvorItem *> &Rows, int From, int To);
    // After a row of family FamilyNo was freed: the evaluation that follows
    // an edit, from period From, then $B0E0 as ItemChanged sends it.
    void RowFreed(qint16 FamilyNo, int From);
    // Export into a document or a workbook; false when no manager could be had.
    virtual bool ExportToWord(IRTFExport *Document);
    virtual bool ExportToExcel(TCustomExcelExporter *Exporter);
    virtual std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner);
    virtual std::unique_ptr<TTextExportManager> CreateTextExportManager(const QString &AFileName);
    virtual int IndexOfReflector(TReflector *R) const;
    virtual void InsertReflector(int Index, TReflector *R);
    // Deletes (and frees) the row of R when R is a row.
    virtual void RemoveReflector(TReflector *R);
    virtual bool HasRootItem() { return false; }
    // Dynamic operations.
    virtual void FillExportParams(TExportInfoStruct &Info);
    virtual void ExportRow(TReflector *, TExportReflector *) {}
    virtual TReflector *FindItemReflector(TKvorItem *AItem);
    virtual TReflector *FindReflector(TKvorItem *AItem, int AIndex);

    // ---- further operations ----
    TReflector *FirstReflectorThat(const TReflexCompareFunc &Comp, void *Arg);
    void ForEachReflector(const TReflexActionProc &Action, void *Arg);
    // Marks every data window that shows Item and sends them $B0DF.
    void UpdateViewsWithItem(TKvorItem *Item);
    void DoExportToTextFile(const QString &FileName) override;

protected:
    bool HandleMessage(TMessage &M) override;
    bool FRestartExport = false;

private:
    // The export manager of this window, prepared with the export record for
    // a document or a workbook; null when the window has none.
    std::unique_ptr<TExportManager> PrepareExportManager(IRTFExport *Document, TCustomExcelExporter *Exporter);
    void SortRows(int L, int R);
    int CompareRows(TReflector *P, TReflector *Q);

    std::vector<TReflector *> FReflexList;
    bool FSorted = false;
};

// ---- expand rules --------------------------------------------------------------------

struct TExpandRegRec {
    quint16 ViewType = 0;
    qint16 FamilyNo = 0;
    qint16 GroupNo = 0;
    qint16 IdentNo = 0;
    bool operator==(const TExpandRegRec &) const = default;
};

class TExpandList
{
public:
    int Count() const { return int(FList.size()); }
    int Add(const TExpandRegRec &AItem);
    void Insert(int I, const TExpandRegRec &AItem);
    void Delete(int I);
    void Clear();
    int IndexOf(const TExpandRegRec &AItem) const;
    int IndexOfView(quint16 AView) const;
    int IndexOfItem(TKvorItem *AItem) const;
    // Null for an empty slot; an index outside the list is a programming error.
    const TExpandRegRec *Items(int I) const;
    // Copies into the slot; a null value empties it.
    void SetItems(int I, const TExpandRegRec *Value);

private:
    void CheckIndex(int I, const char *Place) const;
    std::vector<std::unique_ptr<TExpandRegRec>> FList;
};

// The rules of the program.
TExpandList &ExpandList();
// Exactly three values (family, group, ident); an equal rule is kept once.
void RegisterExpandRule(quint16 ViewType, std::initializer_list<int> Key);
// Forgets the item's expanded marks and marks it expanded for every kind whose
// rule names it.
void ApplyExpandRules(TKvorItem *Item);
// Installs ApplyExpandRules as the families' expand hook, and removes it.
void InstallExpandHook();
void RemoveExpandHook();
// The program's own rules, registered with their window classes.
void RegisterStandardExpandRules();

// ---- the standard export manager -------------------------------------------------------

// Before every document table is filled, fixed column 0 gets the width 60.
void StandartBeforeFillTable(TExportManager *Sender, IRTFTable *Table);
// The manager of the export subsystem with that handler installed; null when
// no export subsystem is installed.
std::unique_ptr<TExportManager> CreateStandartExportManager(TKvorObject *AOwner);
