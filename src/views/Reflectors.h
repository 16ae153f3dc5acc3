#pragma once
// A reflector stands for one item in one window: the row object of a grid
// window. The window asks it for the row's name, the cells' values, texts,
// data types, colours and edit rights; the reflector answers from its item,
// scaling money to the variant's display scale and formatting numbers with
// the program's precision settings. Window classes derive their own
// reflectors and override these answers.
//
// The reflector's owner is its item, so every property it does not answer
// itself (period range, look-up window, display scale) is asked of the item,
// then of the family and the variant. The window owns its reflectors; the
// item only lists them, and frees those still attached when it goes. A
// reflector that is freed tells its window first ($B0D1), then leaves its
// item's chain.
//
// It lives with the windows because it paints; the values it paints are the
// model's and reach it only through the item.
//
// Cells are addressed by (I, J): I is the period index of the column, negative
// for the fixed columns (-1 the name, -2 the unit), J the window's sub-column.

#include "core/KvorItems.h"
#include "views/PrimaryForms.h"

#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QString>

class QPainter;

// Text-drawing flags of cells, in the platform's numbering.
inline constexpr quint16 kDrawRight = 0x02;
inline constexpr quint16 kDrawCenter = 0x01;
inline constexpr quint16 kDrawVCenter = 0x04;
inline constexpr quint16 kDrawWordBreak = 0x10;
inline constexpr quint16 kDrawSingleLine = 0x20;
inline constexpr quint16 kNameCellFormat = kDrawSingleLine | kDrawVCenter;                // $24
inline constexpr quint16 kValueCellFormat = kDrawSingleLine | kDrawVCenter | kDrawRight;  // $26

// The Qt alignment and wrapping of a set of text-drawing flags.
int DrawFlagsToQt(quint16 Format);

// The text a value cell of Width pixels shows: the value itself when it fits,
// else a row of "#" as wide as the cell allows. A number cut at the cell's
// edge would read as another number.
QString FitValueText(const QFontMetrics &Metrics, const QString &Text, int Width);


class TReflector : public TReflectorLink
{
public:
    // The reflector joins the head of the item's chain when an item is given.
    TReflector(TKvorItem *AItem, TPrimaryForm *AForm);
    // `CreateAliased`: the same, then the alias.
    TReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias);
    ~TReflector() override;
    const char *ClassName() const override { return "TReflector"; }

    // ---- properties ----
    const QString &Alias() const { return FAlias; }
    void SetAlias(const QString &Value) { FAlias = Value; }
    TPrimaryForm *Form() const { return FForm; }
    int OwnIndex() const { return FOwnIndex; }
    void SetOwnIndex(int Value) { FOwnIndex = Value; }
    int NameWidthLimit() const { return FNameWidthLimit; }
    void SetNameWidthLimit(int Value) { FNameWidthLimit = Value; }
    int RowHeight() const { return FHeight; }
    TReflector *NextReflector() const { return dynamic_cast<TReflector *>(Next()); }
    // The reflector before this one in its item's chain.
    TReflector *Prev() const;
    TKvorItem *Item() { return GetItem(); }
    int Level() { return GetLevel(); }
    bool Expanded() { return GetExpanded(); }
    bool NoEdit() { return GetNoEdit(); }
    bool EditOnlyCost() { return GetEditOnlyCost(); }
    bool NeedShowBold() { return GetNeedShowBold(); }
    QString ValueAsEditString(int I, int J) { return GetValueAsEditString(I, J); }
    bool CanEdit(int I, int J) { return GetCanEdit(I, J); }
    TColor Colors(int I, int J) { return GetColors(I, J); }
    TFontStyles FontStyles(int I, int J) { return GetStyles(I, J); }

    // ---- operations introduced, in the class's own order ----
    virtual TKvorItem *GetItem();
    virtual void SetItem(TKvorItem *Value);
    virtual QString GetValueAsEditString(int I, int J);
    virtual int ConvertIndex(int J) { return J; }
    virtual TTypeEcoData DataType(int J);
    virtual TTypeEcoData GetCellDataType(int J, int I);
    virtual void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F);
    virtual void DrawNameCell(QPainter *Canvas, const QString &Text, quint16 Format, const QRect &Rect);
    virtual int DrawCellText(QPainter *Canvas, const QString &Text, quint16 Format, const QRect &Rect);
    virtual bool GetNoEdit() { return true; }
    // Whether cell (I, J) can be typed into: the item is asked for the data
    // kind of sub-column J (`ConvertIndex`), never for the sub-column itself.
    virtual bool GetCanEdit(int I, int J);
    virtual bool GetEditOnlyCost() { return false; }
    virtual int GetLevel();
    virtual void SetLevel(int) {}
    virtual bool GetExpanded();
    virtual void SetExpanded(bool Value);
    virtual TColor GetColors(int I, int J);
    virtual TFontStyles GetStyles(int, int) { return TFontStyles(); }
    virtual bool GetNeedShowBold() { return GetStyles(-1, 0).Contains(fsBold); }
    virtual void CopyData(int J, int FromIndex, int ToIndex);
    virtual void ClearData(int J, int FromIndex, int ToIndex);
    virtual void CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex);
    virtual TTypeEcoData FormatDataType(int J, int I, TPaintMode Mode);
    virtual QString FormatData(Currency C, int I, int J);
    virtual QString FormatDataForEditor(Currency C, int I, int J);
    virtual int NameWidth(QPainter *Canvas);
    virtual void CalcHeight(QPainter *Canvas);
    virtual bool CanBeExpanded();
    virtual bool CanBeDeleted();
    virtual bool HasValue(int, int) { return true; }
    // A value cell whose text keeps its own colour on a highlighted cell
    // (a warning colour), instead of the highlight's text colour.
    virtual bool KeepsColorOnHighlight(int, int) { return false; }

    // ---- object-model operations answered here ----
    QString GetName() override;
    void SetName(const QString &Value) override { FAlias = Value; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    void GetDataEx(QString &SData, int I, int Idx, TPaintMode Mode) override;
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;
    void PaintEx(QPainter *Canvas, const QRect &Rect, int I, int J, TPaintMode Mode) override;
    void Print(QPainter *Canvas, const QRect &Rect, int I, int J) override;
    TObjValueType GetValueType(int Idx) override;
    qint16 DoGetFamilyNo() override;
    qint16 GetGroupNo() override;
    qint16 GetIdentNo() override;
    Currency GetValueAsCurrency(int I, int J) override;
    void SetValueAsCurrency(int I, int J, Currency NewValue) override;
    double GetValueAsDouble(int I, int J) override;
    void SetValueAsDouble(int I, int J, double NewValue) override;
    QString GetValueAsString(int I, int J) override;

protected:
    // The item; EAssertionFailed naming the place without one.
    TKvorItem *RequireItem(const char *Place);
    // The window; EAssertionFailed naming the place without one.
    TPrimaryForm *RequireForm(const char *Place) const;
    // Divides a money value by the display scale, to four decimals.
    Currency ScaledMoney(Currency Value, TTypeEcoData Type);
    // Step 3 and 4 of painting a value cell.
    void PaintValueText(QPainter *Canvas, const QRect &Rect, int I, int J, QString Text);

private:
    QString FAlias;
    QPointer<TPrimaryForm> FForm;
    int FOwnIndex = -1;
    int FNameWidthLimit = -1;
    int FHeight = 0;
};
