#pragma once
// Typed view parameters: the small set of named, typed settings of a window
// kind that outlive the window (landscape printing, columns per printed page,
// visible sub-columns). A collection saves into and loads from the section
// "View%.5d" of Settings.ini (or a settings group of the same name), storing
// only the values that differ from their defaults; keys of the section that no
// parameter claims become parameters of their own.
//
// Values are kept in QVariant. Integers are qint32, Booleans bool, floats
// double, money values Currency, dates and times QDateTime (UTC, so no time
// zone shifts them); an invalid QVariant is the empty value.

#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;
class QSettings;
class TCustomIniFile;

KVOR_DECLARE_EXCEPTION(EVWParamError, Exception)

enum TVWDataType : quint8 {
    vwUnknown, vwString, vwSmallint, vwInteger, vwWord, vwBoolean, vwFloat, vwCurrency,
    vwDate, vwTime, vwDateTime, vwFixedChar, vwLargeint, vwArray, vwVariant,
};

using TVWIntegerArray = QList<qint32>;

// The array text of integers: "1, 2, 3".
QString VWIntegerArrayToText(const TVWIntegerArray &values);
// Reads an array text cut at tab, line feed, carriage return, blank, ",", ":",
// ";" and "|"; a word that is not an integer raises EVWParamError naming it.
TVWIntegerArray VWTextToIntegerArray(const QString &text);

class TVWParams;

class TVWParam
{
public:
    TVWParam() = default;
    TVWParam(const TVWParam &) = delete;
    TVWParam &operator=(const TVWParam &) = delete;

    TVWParams *Collection() const { return m_pCollection; }
    // Copies name, type, value, default and array (the collection's item
    // assignment).
    void Assign(const TVWParam &source);

    const QString &Name() const { return m_strName; }
    void SetName(const QString &name);
    TVWDataType DataType() const;
    void SetDataType(TVWDataType type);
    bool IsNull() const;
    bool Bound() const;
    void SetBound(bool bound);

    QVariant Value() const;
    void SetValue(const QVariant &value);
    QVariant DefValue() const;
    void SetDefValue(const QVariant &value);
    // Stores a text without setting the type.
    void SetText(const QString &text);
    void SetDefText(const QString &text);

    QString AsString() const;
    qint32 AsInteger() const;
    qint32 AsSmallInt() const { return AsInteger(); }
    qint32 AsWord() const { return AsInteger(); }
    bool AsBoolean() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    TDateTime AsDate() const { return AsDateTime(); }
    TDateTime AsTime() const { return AsDateTime(); }
    TVWIntegerArray AsArray() const;

    void SetAsString(const QString &value);
    void SetAsInteger(qint32 value);
    void SetAsSmallInt(qint32 value);
    void SetAsWord(qint32 value);
    void SetAsBoolean(bool value);
    void SetAsFloat(double value);
    void SetAsCurrency(Currency value);
    void SetAsDate(TDateTime value);
    void SetAsTime(TDateTime value);
    void SetAsDateTime(TDateTime value);
    void SetAsArray(const TVWIntegerArray &values);

    QString DefAsString() const;
    qint32 DefAsInteger() const;
    qint32 DefAsSmallInt() const { return DefAsInteger(); }
    qint32 DefAsWord() const { return DefAsInteger(); }
    bool DefAsBoolean() const;
    double DefAsFloat() const;
    Currency DefAsCurrency() const;
    TDateTime DefAsDateTime() const;
    TDateTime DefAsDate() const { return DefAsDateTime(); }
    TDateTime DefAsTime() const { return DefAsDateTime(); }

    void SetDefAsString(const QString &value);
    void SetDefAsInteger(qint32 value);
    void SetDefAsSmallInt(qint32 value);
    void SetDefAsWord(qint32 value);
    void SetDefAsBoolean(bool value);
    void SetDefAsFloat(double value);
    void SetDefAsCurrency(Currency value);
    void SetDefAsDate(TDateTime value);
    void SetDefAsTime(TDateTime value);
    void SetDefAsDateTime(TDateTime value);

    // Array elements; 0 unless the type is vwArray.
    int Counter() const;
    void SetCounter(int count);
    qint32 GetCells(int index) const;
    void SetCells(int index, qint32 value);

    int GetDataSize() const;

    void SaveToIniFile(TCustomIniFile &ini, const QString &section) const;
    void LoadFromIniFile(const TCustomIniFile &ini, const QString &section);
    // The settings object positioned at the collection's group.
    void SaveToRegistry(QSettings &settings) const;
    void LoadFromRegistry(const QSettings &settings);

    // The parameter that holds the value: the first of the collection with
    // this name (the parameter itself when names are unique).
    TVWParam *ParamRef() const;

private:
    friend class TVWParams;
    [[noreturn]] void RaiseUnknownType() const;
    [[noreturn]] void RaiseUnsupportedType() const;
    void CheckStorable() const;
    void StoreValue(const QVariant &value);
    void StoreDefault(const QVariant &value);
    void AdjustTypeForDefault(TVWDataType writerType, TVWDataType otherwise);
    bool DiffersFromDefault() const;

    mutable TVWParam *m_pParamRef = nullptr;
    TVWParams *m_pCollection = nullptr;
    QString m_strName;
    TVWDataType m_eDataType = vwUnknown;
    QVariant m_vData;
    QVariant m_vDefault;
    bool m_bNull = false;
    bool m_bBound = false;
    TVWIntegerArray m_pIntArray;
};

class TVWParams
{
public:
    explicit TVWParams(QObject *owner = nullptr);
    ~TVWParams();
    TVWParams(const TVWParams &) = delete;
    TVWParams &operator=(const TVWParams &) = delete;

    QObject *Owner() const { return m_pOwner; }
    quint16 ViewType() const { return m_nViewType; }
    void SetViewType(quint16 viewType) { m_nViewType = viewType; }
    // "View%.5d" of the view kind.
    QString SectionName() const;

    int Count() const { return static_cast<int>(m_items.size()); }
    // The referenced parameter of the item at the index.
    TVWParam *GetItem(int index) const;
    void SetItem(int index, const TVWParam &param);

    TVWParam *CreateParam(TVWDataType type, const QString &name);
    // Moves a parameter into this collection (out of its previous one).
    void AddParam(std::unique_ptr<TVWParam> param);
    // Takes a parameter out of this collection; the caller owns it.
    std::unique_ptr<TVWParam> RemoveParam(TVWParam *param);

    // First parameter whose name equals the name without regard to case.
    TVWParam *FindParam(const QString &name) const;
    TVWParam &ParamByName(const QString &name) const;
    void GetParamList(QList<TVWParam *> &list, const QString &names) const;
    bool IsEqual(const TVWParams &other) const;

    void SaveToIniFile(TCustomIniFile &ini) const;
    void LoadFromIniFile(const TCustomIniFile &ini);
    void SaveToRegistry(QSettings &settings) const;
    void LoadFromRegistry(QSettings &settings);

    // The message of an error of this collection, prefixed with the owning
    // window's name when it has one.
    QString ErrorText(const QString &message) const;

private:
    friend class TVWParam;
    void ForgetReferences();
    void DiscoverParam(const QString &name, const QString &value);

    QPointer<QObject> m_pOwner;
    quint16 m_nViewType = 0;
    std::vector<std::unique_ptr<TVWParam>> m_items;
};

// Names of the two standard parameters of a data window.
QString VWParamLandscape();
QString VWParamColumnsPerPage();

// A collection with the two standard parameters, typed, without values.
std::unique_ptr<TVWParams> CreateViewParams(QObject *owner);
std::unique_ptr<TVWParams> CreateViewParamsForKind(QObject *owner, quint16 viewKind);
// Load from and save to Settings.ini; nothing for a null collection.
void LoadVWParamsFromSettings(TVWParams *params);
void SaveVWParamsToSettings(TVWParams *params);
