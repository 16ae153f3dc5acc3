#pragma once
// Items with a description: a name and a help context (`TDescItem`), the item
// flag set kept in step with the standard flag word (`TCustomHeaderItem`), an
// import link (`THeaderItem`), the items of the global lists (`TGlobalItem`),
// and data items that take name, help context and import link from a master
// item (`TDataItem`).

#include "core/KvorItems.h"

class TDescItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TDescItem)

public:
    explicit TDescItem(TKvorHostObject *AOwner) : TDescItem(AOwner, DefaultFieldsCount()) {}

    QString GetName() override { return FName; }
    // Stores a different name and marks the item dirty unless it is in use.
    void SetName(const QString &Value) override;
    // Deleting zeroes the values, drops the item's problems and marks the parent
    // (or the family) modified; restoring only marks the item dirty.
    void SetDeleted(bool Value) override;
    // The item's own help context, else its parent's.
    int DoGetHelpContext() override;
    void DoSetHelpContext(int Value) override { FHelpCtx = Value; }
    TColor GetTextColor() override;
    void AssignHead(TKvorObject *Source) override;
    // The 62-byte economic item creation record.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

    // The flag word read from a stream of an older format, in the current layout.
    static quint32 UpgradeStreamFlags(quint32 Flags, qint32 Version);

protected:
    TDescItem(TKvorHostObject *AOwner, int AFieldsCount);

    QString FName;
    qint32 FHelpCtx = 0;
};

class TCustomHeaderItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TCustomHeaderItem)

public:
    explicit TCustomHeaderItem(TKvorHostObject *AOwner) : TCustomHeaderItem(AOwner, DefaultFieldsCount()) {}

    using TKvorItem::EcoFlagSet;
    using TKvorItem::SetEcoFlags;
    using TKvorItem::SetFlags;

    bool GetDeleted() override { return FEcoFlags.Contains(efDELETED); }
    TEcoFlags GetEcoFlags() override { return FEcoFlags; }
    // The set, and the flag word derived from it (a plain store).
    void SetEcoFlags(const TEcoFlags &Value) override;
    // Standard bits change only through their members: bit 31 has none.
    void SetFlags(quint32 Value, bool Enable) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    bool EcoFlagSet(const TEcoFlags &Value) override;
    bool EcoFlagSet(TEcoFlag Flag) override { return FEcoFlags.Contains(Flag); }
    bool EcoFlagsSet(const TEcoFlags &Value) override { return (Value - FEcoFlags).IsEmpty(); }
    // The first stream format whose header items carry the letters of the set.
    virtual int GetHeaderCode() { return 26; }
    void AssignHead(TKvorObject *Source) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomHeaderItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount) {}

    TEcoFlags FEcoFlags;
};

class THeaderItem : public TCustomHeaderItem
{
    KVOR_OBJECT_CLASS(THeaderItem)

public:
    explicit THeaderItem(TKvorHostObject *AOwner) : THeaderItem(AOwner, DefaultFieldsCount()) {}
    ~THeaderItem() override;

    qint16 GetImportFamily() override { return FImportFamily; }
    void SetImportFamily(qint16 Value) override { FImportFamily = Value; }
    qint16 GetImportGroupNo() override { return FImportGroup; }
    void SetImportGroupNo(qint16 Value) override { FImportGroup = Value; }
    qint16 GetImportIdentNo() override { return FImportIdent; }
    void SetImportIdentNo(qint16 Value) override { FImportIdent = Value; }
    void AssignHead(TKvorObject *Source) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    THeaderItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomHeaderItem(AOwner, AFieldsCount) {}

    qint16 FImportFamily = 0;
    qint16 FImportGroup = 0;
    qint16 FImportIdent = 0;
};

class TGlobalItem : public THeaderItem
{
    KVOR_OBJECT_CLASS(TGlobalItem)

public:
    explicit TGlobalItem(TKvorHostObject *AOwner) : TGlobalItem(AOwner, DefaultFieldsCount()) {}
    // Streams of format 25 carry the letters of the set after the import link.
    void LoadHeadFromStream(TStream &Stream) override;

protected:
    TGlobalItem(TKvorHostObject *AOwner, int AFieldsCount) : THeaderItem(AOwner, AFieldsCount) {}
};

class TDataItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TDataItem)

public:
    explicit TDataItem(TKvorHostObject *AOwner) : TDataItem(AOwner, DefaultFieldsCount()) {}

    // The master is not owned.
    // A class may answer its key from the master: the family's index of keys
    // is told that it may have changed.
    virtual void SetMaster(TKvorItem *Value)
    {
        FMaster = Value;
        KeyChanged();
    }
    TKvorItem *GetMaster() const { return FMaster; }

    QString GetName() override { return FMaster ? FMaster->GetName() : QString(); }
    int DoGetHelpContext() override;
    // The master's import link; an item without master has none.
    qint16 GetImportFamily() override { return FMaster ? FMaster->GetImportFamily() : qint16(0); }
    qint16 GetImportGroupNo() override { return FMaster ? FMaster->GetImportGroupNo() : qint16(0); }
    qint16 GetImportIdentNo() override { return FMaster ? FMaster->GetImportIdentNo() : qint16(0); }

protected:
    TDataItem(TKvorHostObject *AOwner, int AFieldsCount) : TKvorItem(AOwner, AFieldsCount) {}

    TKvorItem *FMaster = nullptr;
};
