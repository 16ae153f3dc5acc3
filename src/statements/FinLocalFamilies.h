#pragma once
// Statement families: the sections of a variant that hold the lines of one
// statement. A family creates its lines from a catalogue family when it is
// built, links and evaluates them, copies and clears columns for the
// statement windows and stores its lines in a compact form: the values only,
// keyed by group and ident, since the lines themselves come from the
// catalogue. Input families add the searches by code and by name; output
// families ignore modification marks.
//
// Two small shared structures live here too: the pair map `TTwoItemStruct`
// with its search `SearchInList`, and the binding list in which input
// families keep the user lines read from a file until they are bound to
// catalogue lines.

#include "core/Families.h"
#include "statements/FinLocalItems.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TFinLocalBaseFamily;

// What CreateItems hands to the step that creates one line.
struct TCrtRec {
    TFinLocalBaseFamily *LocalFamily = nullptr;
    qint16 TestGroup = 0;
    QString CName;
    bool IsFact = true;
};

// What the name search looks for.
struct TPartNameIdents {
    qint16 GroupNo = 0;
    QString Pattern;
    qint16 DateIndex = 0;
};

class TFinLocalBaseFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TFinLocalBaseFamily)

public:
    explicit TFinLocalBaseFamily(TKvorHostObject *AOwner);

    // ---- operations introduced, in the class's own order ----
    // Whether the family writes its lines into the variant file.
    virtual bool NeedSaveDisk() { return false; }
    // Creates the line of one catalogue line when it belongs to the family.
    virtual void DoCreateItem(TKvorItem *CatalogueLine, const TCrtRec &Rec);
    // One line of class ClsName for each suitable line of group AGroup of the
    // catalogue family AIdent.
    virtual void CreateItems(const QString &ClsName, qint16 AIdent, qint16 AGroup);

    // ---- column operations of the statement windows; each marks the lines ----
    void ClearData(int Idx, int FromIndex, int ToIndex);
    void CopyData(int Idx, int FromIndex, int ToIndex);
    void CopyColToCol(int JFrom, int JTo, int FromIndex, int ToIndex);
    void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex);

    // ---- inherited operations answered here ----
    // User lines the destination lacks are created there.
    void CloneItems(TFamily *Dest) override;
    // Group, ident, then the line's stream.
    void SaveOneChild(TKvorObject *Item, TStream &Stream) override;
    // A group held by another statement family is looked up there.
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;
    void ClearAllData(int FromIndex, int ToIndex) override;
    bool CanJoin() override { return NeedSaveDisk(); }
    void Evaluate(int FromIndex, int ToIndex) override;
    // Lines in the file that the catalogue no longer has are read and dropped.
    void LoadTailFromStream(TStream &Stream) override;
    void SaveTailToStream(TStream &Stream) override;

protected:
    // Runs Operation on every line, then marks the line (and what depends on it) modified.
    void ForEachLineMarked(const std::function<void(TKvorItem *)> &Operation);
};

// The base of the input statement families.
class TFinLocalInFamily : public TFinLocalBaseFamily
{
    KVOR_OBJECT_CLASS(TFinLocalInFamily)

public:
    explicit TFinLocalInFamily(TKvorHostObject *AOwner);

    // Whether a line has a value in column 0 or 1 of period Index.
    virtual bool DataExist(int Index);

    bool NeedSaveDisk() override { return true; }
    // The first line of group AGroupNo named at period ADataIndex whose code
    // there is ACode; another family's number goes to the default search.
    TKvorObject *SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex) override;
    // The same by the code of the 2007 forms, named or not.
    TKvorObject *SearchObjectBy2007Code(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex);
    // The first line of group AGroupNo whose name at period ADataIndex
    // contains NamePart, letter case and blanks ignored; none for another
    // family's number or an empty part.
    TKvorObject *SearchObjectByNamePart(qint16 AFamilyNo, qint16 AGroupNo, const QString &NamePart, int ADataIndex);

private:
    // The first input line of group AGroupNo, in the family's order, that passes Test.
    TKvorObject *FirstLineOf(qint16 AGroupNo, const std::function<bool(TFinLocalInpItem *)> &Test);
};

// The base of the calculated output families.
class TFinLocalOutFamily : public TFinLocalBaseFamily
{
    KVOR_OBJECT_CLASS(TFinLocalOutFamily)

public:
    explicit TFinLocalOutFamily(TKvorHostObject *AOwner) : TFinLocalBaseFamily(AOwner) {}

    void DoSetModified(bool) override {}
    bool GetIsOutFamily() override { return true; }
    // A plan (but a strategic one) is evaluated to the end of its range.
    void Evaluate(int FromIndex, int ToIndex) override;
};

// A line of nobody's list, made on first use: the values of lines the
// catalogue lacks are read into it and dropped with it.
class TScratchLine
{
public:
    explicit TScratchLine(TFinLocalBaseFamily *Family) : FFamily(Family) {}
    ~TScratchLine();
    TScratchLine(const TScratchLine &) = delete;
    TScratchLine &operator=(const TScratchLine &) = delete;

    TFinLocalInpItem *Line();
    // The line keyed (Group, Ident), which tells the head form the entry was written in.
    TFinLocalInpItem *Keyed(qint16 Group, qint16 Ident);

private:
    TFinLocalBaseFamily *FFamily;
    TFinLocalInpItem *FLine = nullptr;
};

// ---- pair map ---------------------------------------------------------------------------

// The pair (SrcGroupNo, SrcIdentNo) maps to (DstGroupNo, DstIdentNo).
struct TTwoItemStruct {
    qint16 SrcGroupNo = 0;
    qint16 SrcIdentNo = 0;
    qint16 DstGroupNo = 0;
    qint16 DstIdentNo = 0;
};

// The destination of the first entry with the source pair; true only when one
// was found and neither destination number is negative. Both destinations
// are -1 when none is found. A null list is a programming error.
bool SearchInList(const std::vector<TTwoItemStruct> *List, qint16 ASrcGroupNo, qint16 ASrcIdentNo,
                  qint16 &ADstGroupNo, qint16 &ADstIdentNo);

// ---- binding list -----------------------------------------------------------------------

// A user line read from a file, until it is bound to a catalogue line.
struct TFinBindRecord {
    QString Name;
    QString Flags;
    qint32 GroupNo = 0;
    qint32 IdentNo = 0;
    qint32 ParentGroupNo = 0;
    qint32 ParentIdentNo = 0;
    qint32 Level = 0;
    qint32 Order = 0;
    // The line's values: DataSize bytes, field by field.
    QByteArray FinData;
    qint32 OldIdent = 0;
    // The line the record has been bound to (not owned).
    TKvorItem *LinkItem = nullptr;
};
using PFinBindRecord = TFinBindRecord *;

class TFinBindList
{
public:
    TFinBindList() = default;
    TFinBindList(const TFinBindList &) = delete;
    TFinBindList &operator=(const TFinBindList &) = delete;

    // A new empty record with a zero block of DataSize bytes, appended.
    PFinBindRecord AddItem();
    // EListError outside the list.
    void Delete(int I);
    void Clear() { FList.clear(); }
    PFinBindRecord GetItems(int I) const;
    int GetCount() const { return int(FList.size()); }
    int Count() const { return GetCount(); }
    int DataSize() const { return FDataSize; }
    // The block size of the records added afterwards.
    void SetDataSize(int Value) { FDataSize = Value; }

private:
    std::vector<std::unique_ptr<TFinBindRecord>> FList;
    int FDataSize = 0;
};
