/*
 * Reads unit groups and units of measure from SQLite files into lists, and answers look-ups
 * between identifiers, codes and titles. A load empties the caller's list, opens its query and
 * adds one element per record. The look-ups share one cached unit list, which Units fills on first
 * need and again when the file path changes.
 */
#include "shell/UnitsData.h"

#include "shell/DataStores.h"
#include "shell/ReferenceFolders.h"

namespace {

// A read-only query over a reference file.
struct ReferenceQuery {
    ReferenceQuery(const QString &FileName, const char *Sql)
        : File(FileName, TDataFile::dmRead), Rows(File.Prepare(Sql))
    {
    }
    // File must stay declared before Rows: members are built in this order, and Rows is prepared
    // from File and destroyed before it.
    TDataFile File;
    TDataStatement Rows;
};

} // namespace

TdmOKEI::TdmOKEI(QString folder) : m_folder(std::move(folder)) {}

TdmOKEI::~TdmOKEI() = default;

QString TdmOKEI::FilePath(const char *fileName) const
{
    QString folder = m_folder.isEmpty() ? GetTemplatesFolder() : m_folder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QString::fromLatin1(fileName);
}

void TdmOKEI::LoadUnitGroupsFromDB(TUnitList *list) const
{
    KVOR_ASSERT(list != nullptr, "TdmOKEI.LoadUnitGroupsFromDB");
    // Emptied before the file is opened, so a failed open leaves no old groups behind.
    list->Clear();
    ReferenceQuery q(FilePath(kUnitGroupsFileName), "SELECT ID, TITLE FROM UNITSGROUP ORDER BY rowid");
    list->BeginUpdate();
    // Ends the update even when reading a field throws; the groups added until then stay in the
    // list.
    struct Guard { TUnitList *l; ~Guard() { l->EndUpdate(); } } guard{list};
    while (q.Rows.Step()) {
        auto group = std::make_unique<TCustomUnitInfo>();
        group->IdentNo = q.Rows.Integer(0, "ID");
        group->Title = q.Rows.Text(1, "TITLE");
        // The smart pointer lets go only after Add has returned, so a throwing Add does not leak
        // the group.
        list->Add(group.get());
        group.release();
    }
}

void TdmOKEI::LoadUnitsFromDB(TUnitList *list) const
{
    KVOR_ASSERT(list != nullptr, "TdmOKEI.LoadUnitsFromDB");
    list->Clear();
    ReferenceQuery q(FilePath(kUnitsFileName),
                     "SELECT ID, CODE, TITLE, SHORTTITLE, ID_GROUP, BASIC_ID, CALC_KOEF "
                     "FROM UNITS ORDER BY rowid");
    list->BeginUpdate();
    struct Guard { TUnitList *l; ~Guard() { l->EndUpdate(); } } guard{list};
    while (q.Rows.Step()) {
        auto unit = std::make_unique<TUnitInfo>();
        unit->IdentNo = q.Rows.Integer(0, "ID");
        unit->SetCode(q.Rows.Integer(1, "CODE"));
        unit->Title = q.Rows.Text(2, "TITLE");
        unit->SetShortTitle(q.Rows.Text(3, "SHORTTITLE"));
        unit->SetGroupNo(q.Rows.Integer(4, "ID_GROUP"));
        // A null BASIC_ID means no base unit, stored as -1, for which GetRate answers 0.
        if (q.Rows.IsNull(5)) {
            unit->SetBasicCode(-1);
            unit->SetRate(0);
        } else {
            unit->SetBasicCode(q.Rows.Integer(5, "BASIC_ID"));
            unit->SetRate(q.Rows.IsNull(6) ? 0.0 : q.Rows.Float(6, "CALC_KOEF"));
        }
        list->Add(unit.get());
        unit.release();
    }
}

const TUnitList *TdmOKEI::Units()
{
    // Read once per file; another folder means another file.
    const QString path = FilePath(kUnitsFileName);
    if (path != m_unitsPath) {
        // Remembered before loading, so a file that failed is not tried again until the path
        // changes.
        m_unitsPath = path;
        // Frees the old units, so pointers into the earlier list end here.
        m_units.reset();
        auto units = std::make_unique<TUnitList>();
        try {
            LoadUnitsFromDB(units.get());
            m_units = std::move(units);
        } catch (const EDatabaseError &) {
            // The look-ups answer "unknown" for an unreadable file.
        }
    }
    return m_units.get();
}

qint32 TdmOKEI::GetUnitIdByCode(qint32 code)
{
    if (code <= 0 || !Units())
        return -1;
    const TCustomUnitInfo *unit = Units()->FindByCode(code);
    return unit ? unit->IdentNo : -1;
}

qint32 TdmOKEI::GetUnitCodeByID(qint32 id)
{
    if (id <= 0 || !Units())
        return -1;
    const TCustomUnitInfo *unit = Units()->FindByIdent(id);
    return unit ? unit->GetCode() : -1;
}

QString TdmOKEI::GetUnitTitleByID(qint32 id)
{
    if (id <= 0 || !Units())
        return QString();
    const TCustomUnitInfo *unit = Units()->FindByIdent(id);
    return unit ? unit->Title : QString();
}

TdmOKEI *dmOKEI()
{
    // Built with an empty folder, so it follows SetTemplatesFolder at the next look-up.
    static TdmOKEI instance;
    return &instance;
}
