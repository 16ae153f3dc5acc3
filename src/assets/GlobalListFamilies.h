#pragma once
// Plan sections whose rows are the items of a global list (the global family
// numbered 10000 above the section): the section makes one row per global
// item that suits the variant's kind of activity and its unified agricultural
// tax, keeps only the values of those rows, and on load puts the stored
// values back into the rows of the current list by their (group, ident). So
// the section always follows the global list: values of items the list no
// longer has are read and dropped, items added since come up empty.
// `TOutByGlbFamily` computes its values and stores nothing.

#include "core/Families.h"

class TByGlbFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TByGlbFamily)

public:
    // A section of no number mirrors nothing; a section class passes its
    // number and priority, and the class of its rows when they are not
    // `TSimpleItem`, and gets its rows at once.
    explicit TByGlbFamily(TKvorHostObject *AOwner) : TByGlbFamily(AOwner, 0, 0) {}

    // ---- operations introduced, in the class's own order ----
    // One row per suitable item of the global family GlbFamilyNo, in its order.
    virtual void CreateItems(qint16 GlbFamilyNo);

    // ---- inherited operations answered here ----
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void CloneItems(TFamily *Dest) override;
    // A row is stored under its key, without class name.
    void SaveOneChild(TKvorObject *Item, TStream &Stream) override;

protected:
    TByGlbFamily(TKvorHostObject *AOwner, qint16 Number, quint16 Priority, const char *RowClass = "TSimpleItem");

    // Whether a global item with these flags belongs to the variant.
    bool Suits(TKvorItem *GlobalItem);
    // The row that takes the stored values of (Group, Ident); null drops them.
    virtual TKvorItem *StoredRow(qint16 Group, qint16 Ident) { return FindItemWord(Group, Ident); }

    const char *FRowClass;
};

class TOutByGlbFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TOutByGlbFamily)

public:
    explicit TOutByGlbFamily(TKvorHostObject *AOwner) : TByGlbFamily(AOwner) {}

    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}
    bool GetIsOutFamily() override { return true; }

protected:
    TOutByGlbFamily(TKvorHostObject *AOwner, qint16 Number, quint16 Priority, const char *RowClass = "TSimpleItem")
        : TByGlbFamily(AOwner, Number, Priority, RowClass)
    {
    }
};
