/*
 * Builds and codes the rows that the data sections of an exchange file will fill. A reader checks
 * that its section has records, clears or resets template rows where it needs to, then walks the
 * lines, checks them, and either gives a standard row the line's code or makes a new row through
 * CreateRow with an ident from TIdentCounter. Ctx.Codes is told of new rows and changed codes, so
 * later lines can name earlier rows as parents. The staff and material readers run before the
 * direct cost reader, which removes leftover rows by their empty code.
 */
#include "exchange/ImportDescriptions.h"

#include "core/CalcTypes.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FlagLetters.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/TextHelpers.h"
#include "exchange/ImportUtils.h"
#include "shell/Projects.h"

using namespace Qt::StringLiterals;

namespace {

// Flags of the worker group rows made by the staff, direct cost and indirect cost readers, so that
// the three give the same kind of row.
const TEcoFlags kPayrollRow{efSUB, efSALARY, efNONDS, efNOSUM, efHASNATDATA};
// Flags of the direct cost rows put under 51 and 91.
const TEcoFlags kCostOnlyRow{efSUB, efONLYCOST};
const TEcoFlags kMaterialRow{efSUB, efMATRES, efHASNATDATA};

// Works for a project or a family alike. Only the low seven bits of the type are compared.
bool IsProductionKind(TKvorObject *Object)
{
    const int kind = Object->GetEntType() & 0x7F;
    return kind == etPRODUCTION || kind == etAGRO;
}

// Runs Body over every record of the section in period block 1 and in each
// following block while that block holds the section with records.
template <class F>
void ForEachDescription(TFEDFile &f, const QString &Name, F &&Body)
{
    // The walk ends at the first block that lacks the section or has it empty: with records in
    // blocks 1, 2 and 4, block 4 is not read. Body must leave the section selected, because the
    // inner loop keeps reading from the same file object.
    for (int block = 1; f.GetSection(Name, block, false) && f.RecordsCount() > 0; ++block)
        for (int r = 0; r < f.RecordsCount(); ++r) {
            f.DivideIntoValues(r);
            Body(block, r);
        }
}

bool HasRecords(TFEDFile &f, const QString &Name)
{
    // Looks at block 1 alone and moves the file to that section. ForEachDescription selects it
    // again, so calling this first does no harm to the walk.
    return f.GetSection(Name, 1, false) && f.RecordsCount() > 0;
}

// The idents a reader gives its new rows, one by one up to 32767, the
// greatest a row can hold. Once they are used up the section stops: the
// protocol names the first row left out, and the rows after it are skipped.
class TIdentCounter
{
public:
    explicit TIdentCounter(int First) : m_next(First) {}

    // The first user ident free in Group of Family: past 32767 when none is.
    static int FirstFreeIn(TFamily *Family, qint16 Group)
    {
        // An exception from the family means no ident is free. The counter then starts past the
        // end, and the first Take writes the protocol line instead of the whole section failing.
        try {
            return Family->GetNextUserIdent(Group);
        } catch (const EDataObjError &) {
            return kPast;
        }
    }

    // False once the section stopped.
    bool Open() const { return !m_stopped; }

    // The ident of the next new row; false, with the protocol line, when
    // none is left.
    bool Take(TFEDFile &f, int Line, const QString &What, qint16 &Ident)
    {
        // Starting at 32766, two calls give 32766 and 32767; the third writes the protocol line
        // and stops the counter, and further calls return false silently.
        if (m_stopped)
            return false;
        if (m_next >= kPast) {
            f.AddError(u"Слишком много статей %1: эта и следующие строки не импортированы"_s.arg(What), Line);
            m_stopped = true;
            return false;
        }
        // The value is below 32768 at this point, so the narrowing keeps it unchanged.
        Ident = qint16(m_next++);
        return true;
    }

    // The ident the next new row would take.
    int Next() const { return m_next; }

private:
    // One more than a qint16 can hold, which is why m_next is an int.
    static constexpr int kPast = 32768;
    int m_next;
    bool m_stopped = false;
};

// A new row of the class, set up from Record; an EDataObjError names a
// class this program does not know.
template <class R>
TKvorItem *CreateRow(TFEDImportContext &Ctx, TFamily *Family, const QString &ClassName, R &Record)
{
    // Ctx.Codes is told before a row is made and again afterwards, on the failure path too, so
    // that a making once begun is closed with either a row or null.
    const TFEDRowCodes::TMaking making = Ctx.Codes.Making(Family);
    TKvorObject *made = Family->CreateNewKvorObject(ClassName);
    TKvorItem *row = ItemOf(made);
    // ItemOf gives null for an object that is no row; it is deleted here because nobody else would
    // take it.
    if (!row) {
        delete made;
        Ctx.Codes.Made(making, nullptr);
        // The product, material and staff readers catch this and write a protocol line. The goods,
        // direct and indirect cost readers let it through, and the import fails as a whole.
        throw EDataObjError(u"Не зарегистрирован класс \"%1\""_s.arg(ClassName));
    }
    // Record must derive from TKvorCreateStruct. Made follows CreateParam, so the row it receives
    // has already been set up.
    row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
    Ctx.Codes.Made(making, row);
    return row;
}

// Sets the head of a new product or goods row (group 1) under the row Parent
// of its group.
void SetListRowHead(TRowCreateHead<TEcoFlags> &Record, qint16 Ident, const QString &Name, qint16 Parent, qint32 Order)
{
    // Shared by product and goods records, which have this head in common. Parent is an ident
    // within group 1, or 0 for a line that names no parent or one that was not found.
    Record.ItemGroupNo = 1;
    Record.ItemParentGroupNo = 1;
    Record.ItemIdentNo = Ident;
    Record.ItemName = Name;
    Record.ItemParentIdentNo = Parent;
    Record.ItemFlags = TEcoFlags{efHASNATDATA};
    Record.ItemOrder = Order;
}

// Makes a new material row of the costs (group 2) under the row Parent of
// its group.
void MakeMaterialRow(TFEDImportContext &Ctx, TFamily *Costs, qint16 Ident, const QString &Name, const QString &Code,
                     qint16 Parent, qint32 Order)
{
    TMatResourceItemCreateStruct record;
    // The init call has to come first, since it would overwrite fields set before it; the lines
    // below then replace just what a material row needs.
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemParentGroupNo = 2;
    record.ItemMatResId = -1;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemMatResCode = Code;
    record.ItemParentIdentNo = Parent;
    record.ItemFlags = kMaterialRow;
    record.ItemUnitCode = -1;
    record.ItemOrder = Order;
    CreateRow(Ctx, Costs, u"TFactMaterialExpensesItem"_s, record);
}

// The ident of the row of Group in Costs whose code is the parent part of
// Code, or Default when Code has none; false, with the protocol line naming
// the line's own code, when no such row is there.
bool ParentIdent(TFEDImportContext &Ctx, TFamily *Costs, qint16 Group, const TFEDItemCode &Code, qint16 Default,
                 int Line, qint16 &Parent)
{
    // Parent gets Default even when false is returned. For code "12.5" the row coded "12" must
    // exist already, so a parent's line has to stand before its children; if that row has ident
    // 300, Parent becomes 300. A plain "5" leaves Default.
    Parent = Default;
    if (!Code.HasParent)
        return true;
    TKvorItem *holder = Ctx.Codes.Find(Costs, Group, Code.Parent);
    // The group is checked again on the row found, because the parent ident will be read as one of
    // that same group.
    if (!holder || holder->GetGroupNo() != Group) {
        Ctx.File.AddError(kNotFound.arg(Code.Own), Line);
        return false;
    }
    Parent = holder->GetIdentNo();
    return true;
}

// Gives a standard row of Family the code of a line.
void SetRowCode(TFEDImportContext &Ctx, TFamily *Family, TKvorItem *Row, const QString &Code)
{
    // The old code is read before it is replaced, as CodeSet needs it to keep the lookup by code
    // in step with the row.
    const QString before = Row->GetCharCode();
    Row->SetCharCode(Code);
    Ctx.Codes.CodeSet(Family, Row, before);
}

// What the protocol says of a line of a typed description section that
// lacks something, each text the section's own.
struct TDescriptionTexts {
    QString Short;   // not exactly three fields
    QString NoCode;  // field 0 left blank
    QString NoName;  // field 1 left blank
    QString BadType; // field 2 no integer
};

// A line of a typed description section that holds all it must.
struct TDescriptionLine {
    int Line = 0;  // its number in the file
    QString Code;  // field 0 as written
    int Type = 0;  // field 2
};

// Reads line r of a typed description section (code; name; type): exactly
// three fields, a code, a name and an integer type, checked in that order.
// False, with the protocol line of the first that fails, when one does.
bool ReadDescriptionLine(TFEDFile &f, int r, const TDescriptionTexts &Texts, TDescriptionLine &Out)
{
    // Set before the checks, so it is filled in even when the line is refused.
    Out.Line = f.GetNumRow(r);
    // The chain stops at the first failing check, so a line gets one message at most. The field
    // count is tested first because the later checks read fields 0 to 2.
    const QString *missing = nullptr;
    if (f.FieldsCount() != 3)
        missing = &Texts.Short;
    else if (!TFEDFile::IsGiven(f.Field(0)))
        missing = &Texts.NoCode;
    else if (!TFEDFile::IsGiven(f.Field(1)))
        missing = &Texts.NoName;
    else if (!FEDStrToInt(f.Field(2), Out.Type))
        missing = &Texts.BadType;
    if (missing) {
        f.AddError(*missing, Out.Line);
        return false;
    }
    // Kept as written, blanks and dots included. The staff and material readers split and trim it
    // themselves, while the cost readers store it unchanged.
    Out.Code = f.Field(0);
    return true;
}

// Makes the rows of group 1 for products or goods and returns how many were created. The caller
// uses that number to decide whether the matching data sections are read.
int ImportListDescriptions(TFamily *Family, TFEDImportContext &Ctx, bool Goods, const QString &DefaultClass)
{
    TFEDFile &f = Ctx.File;
    const QString own = Goods ? u"Товары"_s : u"Продукция"_s;
    const QString other = Goods ? u"Продукция"_s : u"Товары"_s;
    QString section = own;
    // When the reader's own section has no records the other one is taken, so goods can be built
    // from product descriptions and the reverse. If both are empty it returns before the
    // template's rows are touched.
    if (!HasRecords(f, section)) {
        section = other;
        if (!HasRecords(f, section))
            return 0;
    }
    // The template's sample rows go; the new rows take their class.
    QString className;
    // The walk goes backwards because rows are deleted on the way. The class name is read before
    // the delete, and the deleted row with the lowest index decides it. Rows with idents below 256
    // stay.
    for (int i = Family->GetCount() - 1; i >= 0; --i) {
        TKvorItem *row = ItemOf(Family->GetItems(i));
        if (row && row->GetGroupNo() == 1 && row->GetIdentNo() >= 256) {
            className = QString::fromLatin1(row->ClassName());
            delete row;
        }
    }
    if (className.isEmpty())
        className = DefaultClass;
    const QString what = Goods ? u"товара"_s : u"продукции"_s;
    int created = 0;
    // Counting can start at 256 because the rows of group 1 with such idents have just been
    // deleted.
    TIdentCounter idents(256);
    ForEachDescription(f, section, [&](int Block, int r) {
        if (!idents.Open())
            return;
        const int line = f.GetNumRow(r);
        // Two fields are enough here and more are accepted, unlike the typed sections, which
        // insist on three.
        if (f.FieldsCount() < 2) {
            f.AddError(u"Описание статьи %1 содержит недостаточно информации"_s.arg(what), line);
            return;
        }
        if (!TFEDFile::IsGiven(f.Field(1))) {
            f.AddError(u"Не задано название %1"_s.arg(what), line);
            return;
        }
        // A code such as "12." has a parent but an empty own part, so it is reported below as
        // having no code, like a blank field.
        const TFEDItemCode code = SplitFEDItemCode(TFEDFile::IsGiven(f.Field(0)) ? f.Field(0) : QString());
        if (code.Own.isEmpty()) {
            f.AddError(u"Не задан код %1"_s.arg(what), line);
            return;
        }
        // Later blocks may describe the same rows again, and a code already known is then skipped.
        // Lines of block 1 are not checked for this.
        if (Block > 1 && Ctx.Codes.Find(Family, 1, code.Own))
            return;
        // A parent that is not found is reported, but the row is still made with parent 0. This
        // differs from ParentIdent, which refuses the line.
        qint16 parent = 0;
        if (code.HasParent) {
            if (TKvorItem *holder = Ctx.Codes.Find(Family, 1, code.Parent))
                parent = holder->GetIdentNo();
            else
                f.AddError(kNotFound.arg(code.Parent), line);
        }
        qint16 ident = 0;
        // Taken after the checks, so a refused line uses up no ident.
        if (!idents.Take(f, line, Goods ? u"товаров"_s : u"продукции"_s, ident))
            return;
        const QString name = TrimBlanks(f.Field(1));
        if (Goods) {
            TGoodsItemCreateStruct record;
            KvorInitGoodsItemCreateStruct(&record);
            // The order follows the rows created: 10, 11, 12 and so on, with no gaps for refused
            // lines.
            SetListRowHead(record, ident, name, parent, 10 + created);
            record.ItemGoodsId = -1;
            record.ItemGoodsCode = code.Own;
            record.ItemUnitCode = -1;
            CreateRow(Ctx, Family, className, record);
        } else {
            TProductItemCreateStruct record;
            KvorInitProductItemCreateStruct(&record);
            SetListRowHead(record, ident, name, parent, 10 + created);
            record.ItemProductId = -1;
            record.ItemProductCode = code.Own;
            record.ItemUnitCode = -1;
            CreateRow(Ctx, Family, className, record);
        }
        ++created;
    });
    return created;
}

} // namespace

TFEDItemCode SplitFEDItemCode(const QString &Field)
{
    TFEDItemCode code;
    // The first dot divides the field, so "7.1.2" gives parent "7" and own code "1.2". Without a
    // dot, " 45 " gives own code "45" and no parent. Own codes are trimmed and then cut to ten
    // characters.
    const qsizetype dot = Field.indexOf(u'.');
    if (dot < 0) {
        code.Own = TrimBlanks(Field).left(10);
        return code;
    }
    code.HasParent = true;
    code.Parent = TrimBlanks(QStringView(Field).left(dot));
    code.Own = TrimBlanks(QStringView(Field).mid(dot + 1)).left(10);
    return code;
}

// Returns 0 when the variant has no products family and also after an exception, which is written
// to the protocol; with 0 the caller skips the sales and production sections but still reads
// costs.
int ImportProductDescriptions(TProject *V, TFEDImportContext &Ctx)
{
    auto *family = dynamic_cast<TFamily *>(V->SearchObject(2, 0, 0));
    if (!family)
        return 0;
    try {
        // Without a sample row the rows take the class the revenue window
        // of the kind of activity gives new rows.
        const int kind = V->GetEntType() & 0x7F;
        const QString defaultClass = kind == etSERVICE ? u"TFactServiceItem"_s
                                     : kind == etOTHER ? u"TFactSimpleGainItem"_s
                                                       : u"TFactProductItem"_s;
        return ImportListDescriptions(family, Ctx, false, defaultClass);
    } catch (const std::exception &e) {
        Ctx.File.AddError(ErrorText(e), 0);
        return 0;
    }
}

int ImportGoodsDescriptions(TFamily *Goods, TFEDImportContext &Ctx)
{
    // Exceptions are not caught here. They reach ImportActivityData and end the trade import.
    return ImportListDescriptions(Goods, Ctx, true, u"TFactGoodsItem"_s);
}

int ImportMatResourceDescriptions(TFamily *Costs, TFEDImportContext &Ctx)
{
    TFEDFile &f = Ctx.File;
    const QString section = u"Материальные ресурсы"_s;
    // A null Costs is allowed, so the caller need not test it. The file has to be of FEDVersion21
    // or later.
    if (!Costs || Ctx.FEDFileVersion < FEDVersion21 || !HasRecords(f, section))
        return 0;
    try {
        // Imported or sample material rows go, while standard group tops return to costs in total.
        // NormLink later switches back the groups for which the file brings norms.
        for (int i = Costs->GetCount() - 1; i >= 0; --i) {
            TKvorItem *row = ItemOf(Costs->GetItems(i));
            if (!row || row->GetGroupNo() != 2 || !row->FlagSet(kItemMaterial))
                continue;
            if (row->GetIdentNo() >= 256)
                delete row;
            else if (row->FlagSet(kItemTopOfGroup))
                row->DoSetInTotal(meINTOTAL);
        }
        // Asked for after the deletions, so the idents they freed can be counted as free.
        TIdentCounter idents(TIdentCounter::FirstFreeIn(Costs, 2));
        const TDescriptionTexts texts{u"Описание статьи материальных ресурсов содержит недостаточно информации"_s,
                                      u"Не задан код статьи материальных ресурсов"_s,
                                      u"Не задано название статьи материальных ресурсов"_s,
                                      u"Недопустимый тип статьи материальных ресурсов"_s};
        int created = 0;
        ForEachDescription(f, section, [&](int Block, int r) {
            TDescriptionLine d;
            if (!idents.Open() || !ReadDescriptionLine(f, r, texts, d))
                return;
            const int line = d.Line;
            const int type = d.Type;
            // The type doubles as the ident of the standard parent row. A line "40" of type 3 goes
            // under row 3; a line "12.40" goes under the row coded "12", and its type is merely
            // checked.
            if (type < 1 || type > 5) {
                f.AddError(texts.BadType, line);
                return;
            }
            const TFEDItemCode code = SplitFEDItemCode(d.Code);
            // Repeats in later blocks are skipped. The search covers more than the material rows,
            // so a code held by another cost row also makes a later block's line skip.
            if (Block > 1 && Ctx.Codes.Find(Costs, 6, code.Own))
                return;
            qint16 parent = 0;
            if (!ParentIdent(Ctx, Costs, 2, code, qint16(type), line, parent))
                return;
            qint16 ident = 0;
            if (!idents.Take(f, line, u"материальных ресурсов"_s, ident))
                return;
            MakeMaterialRow(Ctx, Costs, ident, TrimBlanks(f.Field(1)), code.Own, parent, ident);
            ++created;
        });
        return created;
    } catch (const std::exception &e) {
        f.AddError(ErrorText(e), 0);
        return 0;
    }
}

// Returns the number of worker groups accepted, both new rows and standard rows given a code; zero
// means that payroll totals are read only if a cost reader adds groups.
int ImportStaffDescriptions(TFamily *Costs, TFEDImportContext &Ctx)
{
    TFEDFile &f = Ctx.File;
    const QString section = u"Персонал"_s;
    if (!Costs || Ctx.FEDFileVersion < FEDVersion20 || !HasRecords(f, section))
        return 0;
    try {
        QString class7, class33;
        for (int i = Costs->GetCount() - 1; i >= 0; --i) {
            TKvorItem *row = ItemOf(Costs->GetItems(i));
            if (!row)
                continue;
            // Under row 7 the user rows go. Under 33 the user rows go too, but standard ones are
            // hidden, as deleting them would remove rows of the fixed structure. Class names are
            // noted for the new rows before a delete.
            if (row->GetParentIdentNo() == 7 && row->GetIdentNo() > 255) {
                class7 = QString::fromLatin1(row->ClassName());
                delete row;
            } else if (row->GetParentIdentNo() == 33) {
                class33 = QString::fromLatin1(row->ClassName());
                if (row->GetIdentNo() >= 256)
                    delete row;
                else
                    row->SetFlags(kItemHidden, true);
            }
        }
        // A template without sample worker groups: the classes the labour
        // window gives new worker groups.
        if (class7.isEmpty())
            class7 = u"TFactVarExpenseItem"_s;
        if (class33.isEmpty())
            class33 = u"TEcoItem"_s;
        const bool production = IsProductionKind(Costs);
        // One counter serves the new rows of groups 2 and 4 alike, so no ident is given twice
        // within this section.
        TIdentCounter idents(256);
        int accepted = 0;
        const TDescriptionTexts texts{u"Описание статьи \"персонал\" содержит недостаточно информации"_s,
                                      u"Не задан код статьи группы работников"_s,
                                      u"Не задано название группы работников"_s,
                                      u"Задана недопустимая категория группы работников"_s};
        ForEachDescription(f, section, [&](int Block, int r) {
            TDescriptionLine d;
            if (!idents.Open() || !ReadDescriptionLine(f, r, texts, d))
                return;
            const int line = d.Line;
            int category = d.Type;
            if (category != 7 && category != 8 && category != 29 && category != 33) {
                f.AddError(texts.BadType, line);
                return;
            }
            const TFEDItemCode code = SplitFEDItemCode(d.Code);
            if (Block > 1 && Ctx.Codes.Find(Costs, 6, code.Own))
                return;
            // Categories 8 and 29 are kept apart in production alone; elsewhere they become 33 and
            // so get new rows.
            if (!production && (category == 8 || category == 29))
                category = 33;
            qint16 group = 0;
            QString className;
            // Category 7 makes rows in group 2. Category 33, or any other category whose code has
            // a parent, makes rows in group 4. What remains is 8 or 29 without a parent in
            // production, which uses a standard row.
            if (category == 7) {
                group = 2;
                className = class7;
            } else if (category == 33 || code.HasParent) {
                group = 4;
                className = class33;
            }
            // Both fallback classes are filled in above, so an empty name can only mean the
            // standard row case. A line "8" of type 8 gives row 8 the code "8"; a following "8.3"
            // then becomes a new row beneath it.
            if (className.isEmpty()) {
                TKvorItem *standard = ItemOf(Costs->FindItemWord(4, qint16(category)));
                if (!standard) {
                    f.AddError(kNotFound.arg(code.Own), line);
                    return;
                }
                // The standard row takes the code and is shown again, but keeps its own name and
                // needs no ident.
                SetRowCode(Ctx, Costs, standard, code.Own);
                standard->SetFlags(kItemHidden, false);
                ++accepted;
                return;
            }
            qint16 parent = 0;
            // Without a parent code the category itself is the parent's ident, for instance 7 or
            // 33.
            if (!ParentIdent(Ctx, Costs, group, code, qint16(category), line, parent))
                return;
            qint16 ident = 0;
            if (!idents.Take(f, line, u"группы работников"_s, ident))
                return;
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            record.ItemGroupNo = group;
            record.ItemParentGroupNo = group;
            record.ItemIdentNo = ident;
            record.ItemName = TrimBlanks(f.Field(1));
            record.ItemCode = code.Own;
            record.ItemEcoFlags = kPayrollRow;
            record.ItemParentIdentNo = parent;
            record.ItemOrder = ident;
            CreateRow(Ctx, Costs, className, record);
            ++accepted;
        });
        return accepted;
    } catch (const std::exception &e) {
        f.AddError(ErrorText(e), 0);
        return 0;
    }
}

// Adds its new worker groups to Payroll and its material rows to Materials, on top of what the
// earlier readers counted. Exceptions are left to the caller.
void ImportDirectCostDescriptions(TFamily *Costs, TFEDImportContext &Ctx, int &Payroll, int &Materials)
{
    TFEDFile &f = Ctx.File;
    const QString section = u"Затраты прямые"_s;
    if (!Costs || !HasRecords(f, section))
        return;
    const int kind = Costs->GetEntType() & 0x7F;
    const bool production = kind == etPRODUCTION || kind == etAGRO;
    const bool other = kind == etOTHER;
    // Only user rows without a code are removed, because the staff and material readers may
    // already have made coded rows in this group. The backward walk keeps the remaining indexes
    // valid during deletion.
    for (int i = Costs->GetCount() - 1; i >= 0; --i) {
        TKvorItem *row = ItemOf(Costs->GetItems(i));
        if (row && row->GetGroupNo() == 2 && row->GetIdentNo() > 255 && row->GetCharCode().isEmpty())
            delete row;
    }
    // Production groups start again with costs in total; a group becomes per unit when NormLink
    // meets a norm for one of its rows.
    if (production)
        for (int i = 0; i < Costs->GetCount(); ++i)
            if (TKvorItem *row = ItemOf(Costs->GetItems(i)); row && row->GetGroupNo() == 2 && row->FlagSet(kItemTopOfGroup))
                row->DoSetInTotal(meINTOTAL);
    TIdentCounter idents(TIdentCounter::FirstFreeIn(Costs, 2));
    const QString what = u"переменных затрат"_s;
    const TDescriptionTexts texts{u"Описание статьи переменных затрат содержит недостаточно информации"_s,
                                  u"Не задан код статьи переменных затрат"_s,
                                  u"Не задано название статьи переменных затрат"_s,
                                  u"Недопустимый тип статьи переменных затрат"_s};
    ForEachDescription(f, section, [&](int, int r) {
        TDescriptionLine d;
        if (!idents.Open() || !ReadDescriptionLine(f, r, texts, d))
            return;
        const int line = d.Line;
        const int type = d.Type;
        const QString &codeText = d.Code;
        const QString name = TrimBlanks(f.Field(1));
        // For other activities the order is the record's index in its block. Elsewhere it equals
        // the ident that Take will give next, so it must be read before Take moves the counter.
        const qint32 order = other ? r : idents.Next();
        // Row 27 is a standard row: the line just sets its code. No ident is used and neither
        // count grows.
        if (type == 27) {
            TKvorItem *standard = Costs->FindItemWord(2, 27);
            if (!standard) {
                f.AddError(kNotFound.arg(codeText), line);
                return;
            }
            SetRowCode(Ctx, Costs, standard, codeText);
            return;
        }
        qint16 ident = 0;
        // In production the types 1 to 5 are idents of material parents, so type 3 makes a
        // material row under row 3.
        if (production && type >= 1 && type <= 5) {
            if (!idents.Take(f, line, what, ident))
                return;
            MakeMaterialRow(Ctx, Costs, ident, name, codeText, qint16(type), order);
            ++Materials;
            return;
        }
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemParentGroupNo = 2;
        record.ItemName = name;
        record.ItemCode = codeText;
        record.ItemOrder = order;
        QString className = other ? u"TFactOneDataCostItem"_s : u"TFactVarExpenseItem"_s;
        // The branches choose flags and parent by type before an ident is taken. Type 0 is treated
        // as 51. Outside production the types 1 to 5 are gathered under 91, so type 3 for a
        // service lands there and not under row 3.
        if (type == 7) {
            record.ItemEcoFlags = kPayrollRow;
            record.ItemParentIdentNo = 7;
            if (other)
                className = u"TEcoItem"_s;
        } else if (type == 0 || type == 51) {
            record.ItemEcoFlags = kCostOnlyRow;
            record.ItemParentIdentNo = 51;
        } else if (!production && ((type >= 1 && type <= 5) || type == 91)) {
            record.ItemEcoFlags = kCostOnlyRow;
            record.ItemParentIdentNo = 91;
        } else {
            f.AddError(texts.BadType, line);
            return;
        }
        // Placed after the type check so that a refused type leaves no gap in the idents.
        if (!idents.Take(f, line, what, ident))
            return;
        record.ItemIdentNo = ident;
        CreateRow(Ctx, Costs, className, record);
        // Rows under 91 count as materials, which lets the service and other routes read their
        // resource section. Rows under 51 raise neither count.
        if (type == 7)
            ++Payroll;
        else if (record.ItemParentIdentNo == 91)
            ++Materials;
    });
}

// Handles group 4 for all the routes and adds new worker groups to Payroll. Exceptions are left to
// the caller.
void ImportIndirectCostDescriptions(TFamily *Costs, TFEDImportContext &Ctx, int &Payroll)
{
    TFEDFile &f = Ctx.File;
    const QString section = u"Затраты косвенные"_s;
    if (!Costs || !HasRecords(f, section))
        return;
    TIdentCounter idents(TIdentCounter::FirstFreeIn(Costs, 4));
    const int kind = Costs->GetEntType() & 0x7F;
    const bool production = kind == etPRODUCTION || kind == etAGRO;
    const bool trade = kind == etTRADE;
    const QString what = trade ? u"издержек обращения"_s : u"постоянных затрат"_s;
    const TDescriptionTexts texts{u"Описание статьи %1 содержит недостаточно информации"_s.arg(what),
                                  u"Не задан код статьи %1"_s.arg(what), u"Не задано название статьи %1"_s.arg(what),
                                  u"Неизвестный тип статьи %1"_s.arg(what)};
    ForEachDescription(f, section, [&](int, int r) {
        TDescriptionLine d;
        if (!idents.Open() || !ReadDescriptionLine(f, r, texts, d))
            return;
        const int line = d.Line;
        int type = d.Type;
        // Types are first reduced to the parents in use: 19, 20, 21 and 24 become 0, 22 becomes
        // 35, and outside production 8 and 29 become 33. The tests below see the reduced type.
        if (type == 19 || type == 20 || type == 21 || type == 24)
            type = 0;
        else if (type == 22)
            type = 35;
        else if (!production && (type == 8 || type == 29))
            type = 33;
        const QString &codeText = d.Code;
        // These types make a new row, with the type as parent ident. Any other type has to match a
        // standard row further down.
        if (type == 0 || type == 23 || type == 32 || type == 33 || type == 35) {
            qint16 ident = 0;
            if (!idents.Take(f, line, what, ident))
                return;
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            record.ItemGroupNo = 4;
            // In trade, rows of type 0 name group 6 as the group of their parent, though the row
            // itself still belongs to group 4.
            record.ItemParentGroupNo = trade && type == 0 ? 6 : 4;
            record.ItemIdentNo = ident;
            record.ItemName = TrimBlanks(f.Field(1));
            record.ItemCode = codeText;
            record.ItemParentIdentNo = qint16(type);
            switch (type) {
            case 33:
                record.ItemEcoFlags = kPayrollRow;
                break;
            case 32:
                record.ItemEcoFlags = TEcoFlags{efONLYCOST};
                break;
            case 35:
                record.ItemEcoFlags = TEcoFlags{efONLYCOST, efTAX, efNONDS, efNOIDX};
                break;
            default:
                record.ItemEcoFlags = TEcoFlags{efONLYCOST, efNONDS};
                break;
            }
            // Both forms start from 500: ident 256 gives 756 in production and trade, while for
            // the other kinds the first record of a block gives 500.
            record.ItemOrder = production || trade ? record.ItemIdentNo + 500 : 500 + r;
            const QString className = production || type == 33 ? u"TEcoItem"_s : u"TFactOneDataCostItem"_s;
            CreateRow(Ctx, Costs, className, record);
            if (type == 33)
                ++Payroll;
            return;
        }
        TKvorItem *standard = nullptr;
        // Row 27 stands in group 2, the others in group 4. The range test comes before the cast,
        // since a larger number would wrap to some other row's ident.
        if (!trade && type == 27)
            standard = Costs->FindItemWord(2, 27);
        else if (type > 0 && type <= 32767)
            standard = Costs->FindItemWord(4, qint16(type));
        if (!standard) {
            f.AddError(texts.BadType, line);
            return;
        }
        const QString held = standard->GetCharCode();
        // The first line to name a standard row gives it its code. A repeat with the same code,
        // from a later block or after the staff reader coded row 8 or 29, passes silently; a
        // different code is reported and the first one stays.
        if (held.isEmpty()) {
            SetRowCode(Ctx, Costs, standard, codeText);
            // In production, coding the row also clears its efDELETED flag; a row that already
            // held a code keeps its flags.
            if (production)
                standard->SetEcoFlags(TEcoFlags{efDELETED}, false);
        } else if (held != codeText) {
            f.AddError(u"Недопустимо наличие нескольких статей %1 одного типа"_s.arg(what), line);
        }
    });
}
