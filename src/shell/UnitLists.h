#pragma once
// Descriptions of units of measure and of their groups, and the owning list
// that keeps them.

#include "core/TemplateLists.h"

#include <QString>
#include <QtGlobal>

// A group of units, and the base of a unit description: the unit's own
// properties answer neutral values here and ignore writes.
class TCustomUnitInfo
{
public:
    TCustomUnitInfo() = default;
    virtual ~TCustomUnitInfo() = default;
    TCustomUnitInfo(const TCustomUnitInfo &) = delete;
    TCustomUnitInfo &operator=(const TCustomUnitInfo &) = delete;

    qint32 IdentNo = 0;
    QString Title;

    virtual qint32 GetCode() const { return 0; }
    virtual void SetCode(qint32) {}
    virtual QString GetShortTitle() const { return QString(); }
    virtual void SetShortTitle(const QString &) {}
    virtual qint32 GetGroupNo() const { return -1; }
    virtual void SetGroupNo(qint32) {}
    virtual qint32 GetBasicCode() const { return -1; }
    virtual void SetBasicCode(qint32) {}
    virtual double GetRate() const { return 0; }
    virtual void SetRate(double) {}
};

class TUnitInfo : public TCustomUnitInfo
{
public:
    qint32 GetCode() const override { return FCode; }
    void SetCode(qint32 value) override { FCode = value; }
    QString GetShortTitle() const override { return FShortTitle; }
    void SetShortTitle(const QString &value) override { FShortTitle = value; }
    qint32 GetGroupNo() const override { return FGroupNo; }
    void SetGroupNo(qint32 value) override { FGroupNo = value; }
    qint32 GetBasicCode() const override { return FBasicCode; }
    void SetBasicCode(qint32 value) override { FBasicCode = value; }
    // A unit without a base converts to nothing: its rate reads 0.
    double GetRate() const override { return FBasicCode > 0 ? FRate : 0.0; }
    void SetRate(double value) override { FRate = value; }

private:
    qint32 FCode = 0;
    QString FShortTitle;
    qint32 FGroupNo = 0;
    qint32 FBasicCode = 0;
    double FRate = 0;
};

// A list that owns its unit descriptions: deleting, clearing and destroying
// free them.
class TUnitList : public TemplateList<TCustomUnitInfo *>
{
public:
    TUnitList() = default;
    ~TUnitList() override;

    // Replaces an element, freeing the one it held.
    void Put(int index, TCustomUnitInfo *item);

    // The first element with the identifier (resp. code), or null.
    TCustomUnitInfo *FindByIdent(qint32 ident) const;
    TCustomUnitInfo *FindByCode(qint32 code) const;

protected:
    void Notify(TCustomUnitInfo *const &item, TIntListNotification action) override;
};

// A unit as callers receive it.
struct TUnitDef
{
    qint32 Ident = 0;
    QString Title;
    qint32 Code = 0;
    QString ShortTitle;
    qint32 BasicCode = 0;
    double Coeff = 0;
};

// Copies a unit into the record (its rate into Coeff).
void CopyUnitToDef(const TCustomUnitInfo &unit, TUnitDef &def);

// The unit a unit identifier read from a variant stands for. Items store
// their unit's identifier, which is its classifier code. An earlier list gave
// two units codes the classifier assigns to other units: 50 (the square
// millimetre) to the square centimetre, now 51, and 159 (the million cubic
// metres) to the thousand cubic metres, now 114; those stored identifiers are
// read as the units they meant, so neither code may come back into the list.
// No unit (-1 or 0) stays as it is; a value out of the identifiers' range
// reads as no unit.
qint16 UnitIdOfStoredId(qint32 Stored);
