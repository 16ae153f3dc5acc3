/*
 * Holds the set-up of an export, the answers that both output routes ask for, and the spreadsheet
 * route itself. CreateParam copies the information record into the manager, and Init then has the
 * three masters build their row lists; counts, captions and rectangles rest on both.
 * DirectExportToExcel works down the sheet through the common lines and the caption rows, then
 * fills the column blocks from left to right over the same rows from TableRows, and ends with
 * borders and widths. SubColumnExported decides which sub-columns are hidden, which keeps
 * captions, values and widths in step. Optional handlers replace or adjust single steps along the
 * way.
 */
#include "core/ExportManagers.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/ExportSettings.h"
#include "core/PeriodCaptions.h"
#include "core/StringLists.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The most periods a sheet prints on one page width.
constexpr int kFitToPageWidthPeriods = 12;

// Word delimiters of a caption: a caption of more than one word wraps.
bool IsWordDelimiter(QChar C)
{
    // The range from plus to slash also takes in the comma, the minus and the full stop, so
    // "План/факт" is two words. A no-break space is not in the set: a year joined to its sign by
    // StdGroupNames stays one word and does not wrap.
    return C == u' ' || (C >= u'+' && C <= u'/') || C == u';' || C == u'\\' || C == u'|';
}

bool HasSeveralWords(const QString &Text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : Text) {
        if (IsWordDelimiter(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (++words > 1)
                return true;
        }
    }
    return false;
}

QDate DateOf(TDateTime Date)
{
    return DateTimeToQDate(Date);
}

QString YearText(const QDate &D)
{
    return u"%1 г."_s.arg(D.year());
}

} // namespace

// ---- helpers -----------------------------------------------------------------------------

QString GetCurrencyCodeOKEI(TKvorObject *Project)
{
    if (!Project || !Project->GetCurrencyIsRouble())
        return QString();
    const double scale = Project->GetScaleValue();
    // Written as a negated comparison so that a NaN fails it too; zero and negative scales have no
    // logarithm to work with.
    if (!(scale > 0) || !std::isfinite(scale))
        return QString();
    const double exponent = -std::log10(scale);
    const int e = int(std::lround(exponent));
    // Only whole powers of ten have a code. A scale of 1000 gives the exponent -3 and the code
    // 384, while 5000 gives about -3.7, too far from -4, and yields an empty text. The tolerance
    // absorbs the rounding of the logarithm.
    if (std::abs(exponent - e) > 1e-9)
        return QString();
    switch (e) {
    case -1: return u"383"_s;
    case -3: return u"384"_s;
    case -6: return u"385"_s;
    case -9: return u"386"_s;
    case -12: return u"387"_s;
    default: return QString();
    }
}

namespace {

std::map<QString, int> &ExportManagerClasses()
{
    // Built on the first call, so a registration made while other static objects are being
    // initialised finds the map ready whatever the order.
    static std::map<QString, int> classes;
    return classes;
}

} // namespace

// Throws in every build, unlike an assertion that can be compiled out. The place is read as UTF-8
// because the constructor passes Russian messages through it.
void CheckExport(bool Ok, const char *Place)
{
    if (!Ok)
        throw EAssertionFailed(u"Assertion failed: (%1)"_s.arg(QString::fromUtf8(Place)));
}

int RegisterExportManagerClass(const QString &Name)
{
    auto &classes = ExportManagerClasses();
    const QString key = Name.toUpper();
    if (classes.count(key))
        throw Exception(u"Менеджер экспорта %1 уже зарегистрирован"_s.arg(Name));
    // Numbers follow the order of registration from 0, so the size has to be taken before the
    // insertion: with three names known, the next gets 3. Names differing only in case share a
    // key, and a repeated one throws before the map is changed.
    const int number = int(classes.size());
    classes.emplace(key, number);
    return number;
}

int ExportManagerClassNumber(const QString &Name)
{
    const auto &classes = ExportManagerClasses();
    const auto known = classes.find(Name.toUpper());
    return known == classes.end() ? -1 : known->second;
}

// Names already known are passed over, so a list can be registered again without the exception
// that RegisterExportManagerClass throws.
void RegisterExportManagerClasses(const QStringList &Names)
{
    for (const QString &name : Names)
        if (ExportManagerClassNumber(name) < 0)
            RegisterExportManagerClass(name);
}

void InstallExportFrame()
{
    // Emptying the map first gives TExportManager the number 0 and makes a repeated installation
    // possible. Names registered earlier are lost and have to be registered again afterwards.
    ExportManagerClasses().clear();
    RegisterExportManagerClass(u"TExportManager"_s);
    ExportSettings().OnExporterCreated = [](TCustomExcelExporter *) {
        TExportSettings &s = ExportSettings();
        // The header is bit 1 and the footer bit 2, so both together make 3; DirectExportToExcel
        // tests bit 1 before it writes the common lines. The flags are taken when an exporter is
        // created, so a later change of the two settings waits for the next exporter.
        s.PrintFlags = quint8((s.PrintHeader ? 1 : 0) | (s.PrintFooter ? 2 : 0));
    };
}

void RemoveExportFrame()
{
    ExportManagerClasses().clear();
    // The print flags the frame gave its last exporter go with it.
    ExportSettings().OnExporterCreated = nullptr;
    ExportSettings().PrintFlags = 0;
}

// A comma as separator gives "#,##0": the closing zero keeps one digit visible for a value of 0.
QString XLMakeFmtHead(QChar ThousandSeparator)
{
    return u"#"_s + ThousandSeparator + u"##0"_s;
}

// The sections of a number format are positive, negative and zero. From "#,##0" a profit becomes
// "#,##0;(#,##0)", with losses in brackets. Costs are turned round, with positive amounts in
// brackets and negative ones bare, and a zero shows as brackets around a no-break space.
QString XLMakeFormatString(const QString &S, TItemKind Kind)
{
    switch (Kind) {
    case ikPROFIT: return u"%1;(%1)"_s.arg(S);
    case ikCOSTS: return u"(%1);%1;(%2)"_s.arg(S, QChar(0x00A0));
    default: return S;
    }
}

// ---- TSheetExportManager: set-up -----------------------------------------------------------

TSheetExportManager::TSheetExportManager(TKvorObject *AOwner) : FOwner(AOwner)
{
    static const char *const failures[3] = {"Ошибка создания мастера фиксированных строк",
                                            "Ошибка создания мастера прокручиваемых строк",
                                            "Ошибка создания мастера строк футера"};
    // The order of the masters, fixed, scrolled and footer rows, is also the order in which
    // TableRows and FillRTFTableBody lay out the rows.
    for (int i = 0; i < 3; ++i) {
        FMasters[i] = std::make_unique<TExportMaster>(this);
        CheckExport(FMasters[i] != nullptr, failures[i]);
    }
}

TSheetExportManager::~TSheetExportManager()
{
    // The rows go before the calendar and the document they may still ask.
    for (auto &master : FMasters)
        master.reset();
}

void TSheetExportManager::CreateParam(const TExportInfoStruct &Info)
{
    // A record whose size differs was built to another layout, so it is refused before a single
    // field is copied.
    KVOR_ASSERT(Info.Size == kExportInfoSize, "TExportManager.CreateParam");
    m_eiStruct = Info;
    m_eiStruct.Reserved = nullptr;
    const quint32 flags = Info.EIFlags;
    m_pProject = Info.EIProject;
    FEntNum = Info.EIEntNum;
    FVarNum = Info.EIVarNum;
    FRTFMan = TRTFPtr<IRTFExport>(Info.EIRTF);
    FXLMan = Info.EIXL;
    FEntName = Info.EIEntName;
    FPrjName = Info.EIPrjName;
    FName = Info.EICaption;
    m_strXLCaption = Info.EIXLCaption;
    m_strFirstFixedName = Info.EIFirstFixedName;
    FCodeINN = Info.EIINN;
    FCodeOKPO = Info.EIOKPO;
    FFinAnalysisType = Info.EIFinAnalysisType;
    m_strCalcMethod = Info.EICALCMETHOD;
    m_strPerPeriod = Info.EIPERPERIOD;
    FCurrencyName = Info.EICurrencyName;
    // At least one sub-column per group is kept whatever the record says. The one-value-column
    // flag forces exactly one and, further down, also clears the mask of hidden sub-columns, since
    // a bit meant for several could hide the only one left.
    FPeriod = (flags & kExportFlagOneValueColumn) ? 1 : std::max(1, Info.EIPeriod);
    FHasHeader = Info.EIHasHeader;
    FBodyDelta1 = Info.EIBodyDelta1;
    FBodyDelta2 = Info.EIBodyDelta2;
    FTimeType = Info.EITimeType;
    FFromTime = Info.EIFromTime;
    FToTime = Info.EIToTime;
    FRange = std::max(0, Info.EIRange);
    m_nLookupStep = Info.EILookupStep;
    m_bIsFinAnalysisView = Info.EIFinAnalysisView != 0;
    m_bNeedSequence = Info.EINeedSequence != 0;
    FIsFact = Info.EIIsFact != 0;
    // The sequence column is added to the total, the fixed columns and the columns on a page
    // alike, so later code treats it as one more fixed column: a record with two fixed columns
    // gives FFixedCols of 3.
    const int sequence = m_bNeedSequence ? 1 : 0;
    FColCount = std::max(0, Info.EIColCount) + sequence;
    FFixedCols = std::max(0, Info.EIFixedCols) + sequence;
    FStdCols = std::max(0, Info.EIStdCols);
    FPreCols = std::max(0, Info.EIPreCols);
    FPostCols = std::max(0, Info.EIPostCols);
    FFixedRows = std::max(0, Info.EIFixedRows);
    FBreakAfter = Info.EIBreakAfter;
    m_bCheckBreak = Info.EICheckBreak != 0;
    m_eOrientation = Info.EILandscape ? roLandscape : roPortrait;
    m_nColumnsOnPage = Info.EIColsOnPage + sequence;
    m_bHideTitle = Info.EIHideTitle;
    m_bUserReportMode = Info.EIUserRepMode;
    m_nStdInvisible = (flags & kExportFlagOneValueColumn) ? 0 : Info.EIStdInvisible;
    m_bShowTitleInTOC =
        (flags & kExportFlagTitleInTOC) && m_bUserReportMode && ExportSettings().AutoContent;
    m_bShowYearTotal = flags & kExportFlagYearTotals;
    m_bShowTotal = flags & kExportFlagGrandTotal;
    // The handlers are only stored here. They are called when Init fills the lists, by which time
    // the calendar and the counts they may ask for are in place.
    FixedRowsMaster()->OnFillExportList = Info.EIOnFillFixed;
    BodyMaster()->OnFillExportList = Info.EIOnFillBody;
    FooterMaster()->OnFillExportList = Info.EIOnFillFooter;
    FCalendar = CreateExportCalendar(FTimeType, FFromTime, FToTime);
    // The copy names its manager only once it is complete.
    m_eiStruct.Reserved = this;
}

// Without a record the earlier parameters stay and only the row lists are filled again.
void TSheetExportManager::Init(const TExportInfoStruct *Info)
{
    if (Info)
        CreateParam(*Info);
    for (auto &master : FMasters) {
        KVOR_ASSERT(master, "TExportManager.Init");
        master->DoFillExportList();
    }
}

void TSheetExportManager::ExportToExcel()
{
    if (!FXLMan)
        throw Exception(u"Отсутствует менеджер экспорта в XLS"_s);
    DirectExportToExcel(FXLMan, 0);
}

// ---- answers -----------------------------------------------------------------------------

int TSheetExportManager::GetRange() const
{
    // Windows write their pre-columns and period columns 1 .. PreCols +
    // StdCols whatever their range: the rows' cells must hold them.
    return std::max(FRange, FPreCols + FStdCols);
}

int TSheetExportManager::LookUpStartIndex() const
{
    return m_pProject ? m_pProject->GetLookUpStartIndex() : 1;
}

int TSheetExportManager::LookUpStopIndex() const
{
    return m_pProject ? m_pProject->GetLookUpStopIndex() : 1;
}

// Zero stands for no date: it is the answer without a calendar and for an index outside it.
TDateTime TSheetExportManager::GetDate(int Index) const
{
    if (!FCalendar || Index < 0 || Index >= FCalendar->Count())
        return 0;
    return FCalendar->Dates(Index);
}

// Finds the last date not later than the one asked, not an exact match: among 10, 20 and 30, the
// date 25 gives index 1. A date before the first gives -1. FRange itself is included, so up to
// FRange + 1 dates are compared.
int TSheetExportManager::IndexOfDate(TDateTime Date) const
{
    int found = -1;
    for (int i = 0; i <= FRange && i < DateCount(); ++i)
        if (GetDate(i) <= Date)
            found = i;
    return found;
}

QString TSheetExportManager::GetFullName() const
{
    return FPrjName.isEmpty() ? FEntName : FEntName + u": "_s + FPrjName;
}

// The handler starts from the stored name and may change it. Handlers take a manager that is not
// const, hence the cast here and in the other caption methods.
QString TSheetExportManager::Caption() const
{
    QString s = FName;
    if (OnGetCaption)
        OnGetCaption(const_cast<TSheetExportManager *>(this), s);
    return s;
}

void TSheetExportManager::SetSection(quint16 Value)
{
    // Setting the same section again does not call SectionChanged; on a real change the new value
    // is already stored when it runs.
    if (Value == m_nSection)
        return;
    m_nSection = Value;
    SectionChanged();
}

bool TSheetExportManager::IsSMP() const
{
    return m_pProject && m_pProject->GetProjectType() == ptFactMP;
}

int TSheetExportManager::MasterRowCount() const
{
    int n = 0;
    for (const auto &master : FMasters)
        n += master->Count();
    return n;
}

// A set bit of the mask hides its sub-column: a mask of 2 with three sub-columns shows 0 and 2 and
// hides 1. Sub-columns from 32 on have no bit to test and count as shown.
bool TSheetExportManager::SubColumnExported(int SubCol) const
{
    return SubCol >= 0 && SubCol < FPeriod && (SubCol >= 32 || IsBitClear(m_nStdInvisible, SubCol));
}

int TSheetExportManager::ExportedColsInPeriod() const
{
    int n = 0;
    for (int s = 0; s < FPeriod; ++s)
        n += SubColumnExported(s);
    return n;
}

int TSheetExportManager::StdBlockWidth() const
{
    // With four groups of three sub-columns of which one is hidden, the block is 8 columns wide
    // instead of 12.
    return FStdCols * (m_nStdInvisible ? ExportedColsInPeriod() : FPeriod);
}

int TSheetExportManager::ExportedColCount() const
{
    return FFixedCols + FPreCols + StdBlockWidth() + FPostCols;
}

// The place of a row in this list is its offset on the sheet. Each column block builds the list
// anew and counts from the same top row, which is what keeps a row's name and its values on one
// line. The rows still belong to their masters.
std::vector<TExportReflector *> TSheetExportManager::TableRows() const
{
    std::vector<TExportReflector *> rows;
    rows.reserve(size_t(MasterRowCount()));
    for (const auto &master : FMasters)
        for (int i = 0; i < master->Count(); ++i) {
            TExportReflector *r = master->GetReflectors(i);
            KVOR_ASSERT(r, "TExportManager.TableRows");
            rows.push_back(r);
        }
    return rows;
}

// ---- captions ----------------------------------------------------------------------------

QString TSheetExportManager::GetForPeriodCaption(TDateTime Date) const
{
    const QDate d = DateOf(Date);
    if (!d.isValid())
        return QString();
    switch (FTimeType) {
    // The date marks the end of the period, so one whole period is taken off before it is named: 1
    // January 2021 gives "за 2020 г.".
    case ttYEAR: return u"за "_s + YearText(d.addYears(-1));
    case ttQUARTER: {
        // 1 April 2021 less three months is 1 January, whose month 1 gives (1 - 1) / 3 + 1, the
        // first quarter of 2021.
        const QDate q = d.addMonths(-3);
        return u"за %1-й кв. %2"_s.arg((q.month() - 1) / 3 + 1).arg(YearText(q));
    }
    case ttMONTH: {
        const QDate m = d.addMonths(-1);
        return u"за %1 %2"_s.arg(MonthNames[size_t(m.month())], YearText(m));
    }
    default: return QString();
    }
}

QString TSheetExportManager::GetPeriodCaption(TDateTime Date) const
{
    const QDate d = DateOf(Date);
    if (!d.isValid())
        return QString();
    switch (FTimeType) {
    case ttYEAR: return YearText(d.addYears(-1));
    case ttQUARTER: {
        // The year is read after the months are taken off, so a date at the turn of the year names
        // the old one: 1 January 2021 becomes 1 October 2020, and (10 - 1) / 3 + 1 gives the
        // fourth quarter of 2020.
        const QDate q = d.addMonths(-3);
        return u"%1-й кв. %2"_s.arg((q.month() - 1) / 3 + 1).arg(YearText(q));
    }
    case ttMONTH: {
        const QDate m = d.addMonths(-1);
        return u"%1 %2"_s.arg(MonthNames[size_t(m.month())], YearText(m));
    }
    default: return QString();
    }
}

QString TSheetExportManager::StandardDateCaption(int Index, TDateTime Date) const
{
    TKvorObject *project = m_pProject;
    // A date beyond the project's end gets a range that stops at that end. With index 10 and a
    // step of 4 the range starts at index 7; near the beginning the start is held at 1, since the
    // index must not fall to 0 or below.
    if (project && project->GetLookUpStep() > 1 && Date > project->GetToTime()) {
        const int index = project->IndexOfDate(Date);
        if (index < 0)
            return QString();
        const int from = std::max(index - project->GetLookUpStep() + 1, 1);
        return GetPeriodRangeCaption(project->GetLookUpTimeType(), FIsFact, false, project->GetDate(from),
                                     project->GetToTime());
    }
    if (project && m_nLookupStep > 1 && (!m_bIsFinAnalysisView || project->GetLookUpTimeType() == ttQUARTER)) {
        const int index = project->IndexOfDate(Date);
        if (index < 0)
            return QString();
        // Too few periods lie before the date to fill a whole step, so the caption covers
        // everything from date 1. With a step of 4, index 2 gets such a range, while index 4 gives
        // exactly 0 and falls through to the ordinary caption.
        if (index - m_nLookupStep < 0)
            return GetPeriodRangeCaption(project->GetLookUpTimeType(), FIsFact, false, project->GetDate(1), Date);
    }
    Q_UNUSED(Index);
    return FIsFact ? GetForPeriodCaption(Date) : GetPeriodCaption(Date);
}

QString TSheetExportManager::FormattedDate(int Index) const
{
    const TDateTime date = GetDate(Index);
    QString text;
    // A handler replaces the standard caption altogether, even when it leaves the text empty.
    if (m_eiStruct.EIOnGetFmtDate) {
        m_eiStruct.EIOnGetFmtDate(const_cast<TSheetExportManager *>(this), date, text);
        return text;
    }
    return StandardDateCaption(Index, date);
}

QString TSheetExportManager::ColNames(int Index) const
{
    QString text;
    if (m_eiStruct.EIOnGetColName) {
        m_eiStruct.EIOnGetColName(const_cast<TSheetExportManager *>(this), Index, text);
        return text;
    }
    // A period is named by the date that ends it, so column 0 takes date 1 and date 0 serves only
    // as the starting point.
    return FormattedDate(Index + 1);
}

QString TSheetExportManager::GetStdGroupNames(int Index) const
{
    return StdGroupNames(Index);
}

QString TSheetExportManager::StdGroupNames(int Index) const
{
    if (Index < 0 || Index >= FStdCols)
        return QString();
    QString text;
    if (m_eiStruct.EIOnGetGroupName)
        m_eiStruct.EIOnGetGroupName(const_cast<TSheetExportManager *>(this), Index, text);
    else
        text = FormattedDate(Index + 1);
    // The year sign stays on the line of its year.
    const int at = text.indexOf(u" г."_s);
    // Only the first year sign is joined to its number. IsWordDelimiter does not count the
    // no-break space, so a bare year such as "2020 г." is also kept from wrapping in the sheet
    // header.
    if (at >= 0)
        text.replace(at, 1, QChar(0x00A0));
    return text;
}

QString TSheetExportManager::FixedColNames(int Index) const
{
    if (Index < 0 || Index >= FFixedCols)
        return QString();
    QString text = Index == 0 ? m_strFirstFixedName : QString();
    if (m_eiStruct.EIOnGetFixedNames) {
        const QStringList names = m_eiStruct.EIOnGetFixedNames(FixedRowsMaster());
        // A short list from the handler replaces only the names it holds. With an empty list,
        // index 0 keeps m_strFirstFixedName and the other columns stay blank.
        if (Index < names.size())
            text = names[Index];
    }
    return text;
}

QString TSheetExportManager::PreColNames(int Index) const
{
    QString text;
    if (Index >= 0 && Index < FPreCols && m_eiStruct.EIOnGetPreNames)
        m_eiStruct.EIOnGetPreNames(const_cast<TSheetExportManager *>(this), Index, text);
    return text;
}

QString TSheetExportManager::PostColNames(int Index) const
{
    QString text;
    if (Index >= 0 && Index < FPostCols && m_eiStruct.EIOnGetPostNames)
        m_eiStruct.EIOnGetPostNames(const_cast<TSheetExportManager *>(this), Index, text);
    return text;
}

QString TSheetExportManager::SubNames(int Group, int Sub) const
{
    if (Group < 0 || Group >= FStdCols || Sub < 0 || Sub >= FPeriod || !m_eiStruct.EIOnGetSubNames)
        return QString();
    // A group's own name wins when its handler returns true; otherwise the common list is used,
    // where a missing entry gives an empty text. Without the common handler neither is asked.
    if (QString own; m_eiStruct.EIOnGetGroupSubName && m_eiStruct.EIOnGetGroupSubName(Group, Sub, own))
        return own;
    return m_eiStruct.EIOnGetSubNames(BodyMaster()).value(Sub);
}

QString TSheetExportManager::GetGroupTitle(int Index) const
{
    QString text;
    if ((m_bShowYearTotal || m_bShowTotal) && OnGetGroupTitle)
        OnGetGroupTitle(const_cast<TSheetExportManager *>(this), Index, text);
    return text;
}

QString TSheetExportManager::GroupCaption(int Group) const
{
    if (m_bShowYearTotal || m_bShowTotal)
        return GetGroupTitle(FFixedCols + FPreCols + FPeriod * Group);
    return GetStdGroupNames(Group);
}

TRTFHorzAlignment TSheetExportManager::NameAlignment(int Index) const
{
    if (OnGetNameAlignment) {
        // Starting from -1 means that a handler which gives no answer, like one whose answer is
        // out of range, ends in left alignment.
        int n = -1;
        OnGetNameAlignment(const_cast<TSheetExportManager *>(this), Index, n);
        return n >= rhaLeft && n <= rhaCentered ? TRTFHorzAlignment(n) : rhaLeft;
    }
    return Index >= 1 && Index < FFixedCols ? rhaCentered : rhaLeft;
}

TItemKind TSheetExportManager::GetCellDataKind(TExportReflector *R, int Col, int Sub) const
{
    return R ? R->GetDataKind(Col, Sub) : ikNONE;
}

QString TSheetExportManager::DisplayRange() const
{
    if (FFinAnalysisType)
        return DisplayFinRange();
    // Only the whole days are compared, so two moments of the same day count as one period and get
    // the short form.
    if (std::floor(FFromTime) == std::floor(FToTime))
        return u"за "_s + GetPeriodText(FTimeType, 0, FToTime);
    return u"с %1 по %2"_s.arg(GetPeriodText(FTimeType, 1, FFromTime), GetPeriodText(FTimeType, 2, FToTime));
}

QString TSheetExportManager::DisplayFinRange() const
{
    if (!m_pProject)
        return QString();
    // A single period is named by its start and a state on a date by the end of the range; the
    // remaining cases print both ends.
    if (FRange == 1)
        return u"за "_s + GetPeriodText(FTimeType, 0, FFromTime);
    if (m_pProject->GetInDynamics() == ficONDATE)
        return u"за "_s + GetPeriodText(FTimeType, 0, FToTime);
    return u"с %1 по %2"_s.arg(GetPeriodText(FTimeType, 1, FFromTime), GetPeriodText(FTimeType, 2, FToTime));
}

void TSheetExportManager::ClearBadSimbol(QString &Text) const
{
    Text.replace(u'"', u' ');
}

// ---- header fields -----------------------------------------------------------------------

void TSheetExportManager::GetHeaderFieldValues(TStringList &List)
{
    TKvorObject *project = m_pProject;
    // The new entries are gathered aside because the list being read is the one refilled. Clearing
    // it before the loop has ended would lose the texts of the fields that are passed through
    // unchanged.
    std::vector<std::pair<QString, intptr_t>> entries;
    for (int i = 0; i < List.Count(); ++i) {
        const intptr_t field = List.Objects(i);
        QString value = List.Strings(i);
        switch (field) {
        case 19: value = project ? project->GetPrjName() : FPrjName; break;
        case 20: value = FCurrencyName; break;
        case 21: value = DisplayRange(); break;
        case 22:
        case 23: value = project ? GetHeaderFieldValue(project, int(field)) : QString(); break;
        default: break;
        }
        entries.emplace_back(value, field);
    }
    List.Clear();
    for (const auto &[value, field] : entries)
        List.AddObject(value, field);
}

void TSheetExportManager::ModifyTotalLineCount(int &Count)
{
    if (OnModifyTotalLineCount)
        OnModifyTotalLineCount(this, Count);
}

void TSheetExportManager::ModifyHeaderFieldsList(TStringList &List)
{
    if (OnModifyHeaderFieldsList)
        OnModifyHeaderFieldsList(this, List);
}

void TSheetExportManager::DoModifyTotalLineCount(TSheetExportManager *, int &Value)
{
    // Goes together with DoModifyHeaderFieldsList: outside the user report mode that handler
    // removes field 21, the displayed range, and this one takes its line off the count. Setting
    // only one of them would leave the count and the list apart.
    if (Value > 0 && (ExportSettings().SelectedFields & (1u << 21)) && !m_bUserReportMode)
        --Value;
}

void TSheetExportManager::DoModifyHeaderFieldsList(TSheetExportManager *, TStringList &AList)
{
    if (m_bUserReportMode)
        return;
    // Runs backwards so that a deletion does not shift the entries still to be looked at.
    for (int i = AList.Count() - 1; i >= 0; --i)
        if (AList.Objects(i) == 21)
            AList.Delete(i);
}

void TSheetExportManager::HeaderFieldValues(TStringList &Values)
{
    Values.Clear();
    // Without a project, or when nothing could be collected, the list stays empty and the handler
    // is not called.
    if (m_pProject && ExportSettings().CollectHeaderFieldValues(m_pProject, Values)) {
        GetHeaderFieldValues(Values);
        ModifyHeaderFieldsList(Values);
    }
}

void TSheetExportManager::HeaderFieldNames(TStringList &Names)
{
    Names.Clear();
    TStringList enterprise;
    ExportSettings().FillSelectedEnterpriseFields(enterprise);
    // The handler sees the enterprise and the project names as two separate lists, so it has to
    // find entries by field number and not by their place in the joined result.
    ModifyHeaderFieldsList(enterprise);
    TStringList project;
    ExportSettings().FillSelectedProjectFields(project);
    ModifyHeaderFieldsList(project);
    for (const TStringList *list : {&enterprise, &project})
        for (int i = 0; i < list->Count(); ++i)
            Names.AddObject(list->Strings(i), list->Objects(i));
}

// ---- the spreadsheet route ---------------------------------------------------------------

TCustomSheet *TSheetExportManager::ObtainSheet(TCustomExcelExporter *AManager)
{
    if (!AManager)
        return nullptr;
    // A connected exporter gets a further sheet. Otherwise the connection is made first, the file
    // name is cleared and the sheet that is then current is used; a failed connection gives null,
    // and DirectExportToExcel leaves its start row as it was.
    if (AManager->StateSet({efConnected}))
        return AManager->MakeNewSheet();
    if (!AManager->Connect())
        return nullptr;
    AManager->SetFileName(QString());
    return AManager->CurrentSheet();
}

bool TSheetExportManager::PutText(TCustomSheet *Sheet, int Row, int Col, const QString &Text)
{
    IxlCellObject *cell = Sheet ? Sheet->GetCellObject(Row, Col) : nullptr;
    if (!cell)
        return false;
    cell->SetAsString(Text);
    return true;
}

// For cells the table cannot do without: it throws and names the place, where PutText merely
// returns false and lets the caller use the row again.
IxlCellObject *TSheetExportManager::NeedCell(TCustomSheet *Sheet, int Row, int Col, const char *Place)
{
    IxlCellObject *cell = Sheet ? Sheet->GetCellObject(Row, Col) : nullptr;
    CheckExport(cell != nullptr, Place);
    return cell;
}

int TSheetExportManager::DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow)
{
    TCustomSheet *sheet = ObtainSheet(AManager);
    if (!sheet)
        return StartRow;
    // The format cache knows its sheet by address only. A new sheet could lie at the address of an
    // old one and have other separators, so the cache is dropped before each table.
    m_cellFormatSheet = nullptr;

    // Formats below are built with the sheet's separators; the engine is
    // asked to keep them when the program's differ.
    const QChar decimal = sheet->GetDecimalSeparator();
    const QChar thousand = sheet->GetThousandSeparator();
    const TFormatSettings &program = DefaultFormatSettings();
    if (decimal != program.DecimalSeparator || thousand != program.ThousandSeparator)
        AManager->TrySetNumberSeparators(thousand, decimal);

    if (auto *named = dynamic_cast<TSheetExporter *>(AManager))
        named->NameSheet(sheet, m_strXLCaption);
    else
        sheet->SetCaption(m_strXLCaption);
    const TExportSettings &settings = ExportSettings();
    sheet->SetLandscape(m_eOrientation == roLandscape);
    // A window of up to a year of months prints its periods side by side on
    // one page width; longer ones would shrink past reading and print at
    // their size, page after page.
    sheet->SetFitToPageWidth(FStdCols > 0 && FStdCols <= kFitToPageWidthPeriods);
    sheet->SetGutter(settings.WordGutter.ToDouble());
    sheet->SetLeftMargin(settings.WordLeftMargin.ToDouble());
    sheet->SetRightMargin(settings.WordRightMargin.ToDouble());
    sheet->SetTopMargin(settings.WordTopMargin.ToDouble());
    sheet->SetBottomMargin(settings.WordBottomMargin.ToDouble());

    // Sheet rows count from 1, so a start row of 0 without common lines puts the header in row 1;
    // with them, XLFillCommonInfo returns the row for the header.
    int row = StartRow;
    if (settings.PrintFlags & 1)
        row = XLFillCommonInfo(sheet, row);
    else
        row = row + 1;

    TxlCellRect header = XLGetHeaderRect(sheet, row, 1);
    // The header rectangle goes in by reference: a handler may change its bottom, and the data
    // rows start below what was really drawn. The repeated title rows are therefore set only
    // afterwards.
    row = XLFillHeader(sheet, header);
    if (!header.Inverted())
        sheet->SetPrintTitleRows(header.Top, header.Bottom);

    const int n = MasterRowCount();
    // With the data starting at row 5 and ten rows, last is 14. Without rows it falls above the
    // first row, and the fitting and border steps then skip the inverted rectangle.
    const int last = row + n - 1;
    XLFillFixedColumns(sheet, TxlCellRect{1, row, FFixedCols, last});
    if (FFixedCols > 0)
        sheet->SetPrintTitleCols(1, FFixedCols);
    // The cursor moves by the width of each block, also when the block is empty. Two fixed
    // columns, one pre-column and twelve period columns give starts at 3, 4 and 16.
    int col = FFixedCols + 1;
    if (FPreCols > 0)
        XLFillPreColumns(sheet, TxlCellRect{col, row, col + FPreCols - 1, last});
    col += FPreCols;
    const int stdWidth = StdBlockWidth();
    if (stdWidth > 0)
        XLFillStdColumns(sheet, TxlCellRect{col, row, col + stdWidth - 1, last});
    col += stdWidth;
    if (FPostCols > 0)
        XLFillPostColumns(sheet, TxlCellRect{col, row, col + FPostCols - 1, last});

    // With sub-columns hidden the frame has to end at the columns really written, because
    // FColCount from the record does not allow for the mask.
    const int right = m_nStdInvisible ? ExportedColCount() : FColCount;
    const TxlCellRect frame{1, row, right, last};
    XLAutoFitRow(sheet, header);
    XLDoAfterFillRect(sheet, header);
    if (n > 0 && right >= 1) {
        sheet->MakeBorders(frame, {xlbInsideHorz, xlbInsideVert}, xllsContinuous, xlbwThin);
        sheet->MakeBorders(frame, {xlbLeft, xlbTop, xlbRight, xlbBottom}, xllsContinuous, xlbwMedium);
    }

    // Holds the first two fixed columns at most, and one column even when there are none: 0 and 1
    // both give 1, while 5 gives 2.
    TxlCellRect first{1, row, std::min(2, std::max(1, FFixedCols)), last};
    if (n > 0)
        XLCheckFirstColumn(sheet, first);
    // Comes after the blocks have fitted their columns, since a fit done later would undo the
    // widths set by the handler.
    XLFinalTuneColumns(sheet);
    DoXLFinalOperations(sheet, first);
    return row + n;
}

TxlCellRect TSheetExportManager::XLGetHeaderRect(TCustomSheet *Sheet, int Row, int Col)
{
    const int height = FixedRowsMaster()->Count() + FFixedRows - FBodyDelta1;
    TxlCellRect rect{Col, Row, FColCount, Row + height - 1};
    // Hidden sub-columns make the table narrower than FColCount, so the right edge is counted from
    // the shown columns. The handler below has the last word and may change any side.
    if (m_nStdInvisible)
        rect.Right = Col + ExportedColCount() - 1;
    if (OnXLGetHeaderRect)
        OnXLGetHeaderRect(this, Sheet, &rect);
    return rect;
}

int TSheetExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    TStringList names;
    HeaderFieldNames(names);
    TStringList values;
    HeaderFieldValues(values);
    int row = ARow + 1;
    // Names and values are paired by position here, not by field number as in ExportHeaderToRTF,
    // so a handler has to remove a field from both lists to keep the pairs right. Entries beyond
    // the shorter list are not printed.
    const int lines = std::min(names.Count(), values.Count());
    for (int i = 0; i < lines; ++i)
        if (PutText(Sheet, row, 1, u"%1: %2"_s.arg(names.Strings(i), values.Strings(i))))
            ++row;
    if (FFinAnalysisType) {
        ++row;
        if (PutText(Sheet, row, 1, u"Метод расчета показателей:  %1"_s.arg(m_strCalcMethod)))
            ++row;
    }
    const QString perPeriod = m_strPerPeriod.trimmed();
    if (!perPeriod.isEmpty() && PutText(Sheet, row, 1, perPeriod))
        ++row;
    ++row;
    if (IxlCellObject *cell = Sheet->GetCellObject(row, 1)) {
        cell->SetAsString(u"Таблица: %1"_s.arg(Caption()));
        // Without wrapping a long caption runs over the empty cells to its right instead of making
        // the first row tall and narrow.
        cell->SetWordWrap(false);
        ++row;
    }
    return row;
}

int TSheetExportManager::XLFillHeader(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (Rect.Inverted())
        return Rect.Top;
    int next;
    if (OnXLDrawHeader) {
        OnXLDrawHeader(this, Sheet, &Rect);
        // Read after the handler, which may have moved the bottom edge: a header from row 3 to row
        // 4 cut down to one row gives 4 as the first data row, not 5.
        next = Rect.Bottom + 1;
    } else {
        // The ready-made layouts know one and two rows only; any other height needs a handler, or
        // the export stops here.
        switch (RectRowCount(Rect)) {
        case 1: XLFillOneLineHeader(Sheet, Rect); break;
        case 2: XLFillTwoLinesHeader(Sheet, Rect); break;
        default:
            throw Exception(u"Нельзя вывести заголовок из %1 строк"_s.arg(FFixedRows));
        }
        next = Rect.Bottom + 1;
    }
    if (Sheet && next > Rect.Top)
        Sheet->MakeBorders(TxlCellRect{Rect.Left, Rect.Top, Rect.Right, next - 1},
                           {xlbLeft, xlbTop, xlbRight, xlbBottom}, xllsContinuous, xlbwMedium);
    return next;
}

namespace {

void PutCaption(IxlCellObject *Cell, const QString &Text)
{
    Cell->SetAsString(Text);
    Cell->SetHorzAlignment(xlhaCentered);
    Cell->SetVertAlignment(xlvaCentered);
    Cell->SetWordWrap(HasSeveralWords(Text));
}

} // namespace

void TSheetExportManager::XLFillOneLineHeader(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (!Sheet || Rect.Inverted())
        return;
    const char *place = "TExportManager.XLFillOneLineHeader";
    int col = Rect.Left;
    const int row = Rect.Top;
    for (int i = 0; i < FFixedCols; ++i)
        PutCaption(NeedCell(Sheet, row, col++, place), FixedColNames(i));
    for (int i = 0; i < FPreCols; ++i)
        PutCaption(NeedCell(Sheet, row, col++, place), PreColNames(i));
    // One caption per group and one column per caption, so they stand over their values when a
    // group has a single exported sub-column.
    for (int g = 0; g < FStdCols; ++g)
        PutCaption(NeedCell(Sheet, row, col++, place), GroupCaption(g));
    for (int i = 0; i < FPostCols; ++i)
        PutCaption(NeedCell(Sheet, row, col++, place), PostColNames(i));
    Sheet->MakeBorders(Rect, {xlbInsideVert}, xllsContinuous, xlbwThin);
}

void TSheetExportManager::XLFillTwoLinesHeader(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (!Sheet || Rect.Inverted())
        return;
    const char *place = "TExportManager.XLFillTwoLinesHeader";
    const int top = Rect.Top;
    int col = Rect.Left;
    auto spanning = [&](const QString &Text) {
        // The column is merged over both header rows before the text goes in, and the cell is
        // fetched after that, so the caption belongs to the merged area.
        Sheet->MergeCells(TxlCellRect{col, top, col, top + 1}, true);
        IxlCellObject *cell = Sheet->GetActualCellObject(top, col);
        CheckExport(cell != nullptr, place);
        PutCaption(cell, Text);
        ++col;
    };
    for (int i = 0; i < FFixedCols; ++i)
        spanning(FixedColNames(i));
    for (int i = 0; i < FPreCols; ++i)
        spanning(PreColNames(i));
    const int visible = ExportedColsInPeriod();
    // With no visible sub-column the groups are left out altogether, since a merge would end left
    // of its start.
    for (int g = 0; g < FStdCols && visible > 0; ++g) {
        if (visible > 1)
            Sheet->MergeCells(TxlCellRect{col, top, col + visible - 1, top}, true);
        IxlCellObject *group = Sheet->GetActualCellObject(top, col);
        CheckExport(group != nullptr, place);
        PutCaption(group, GroupCaption(g));
        // With three visible sub-columns and col at 4, the group caption spans 4 to 6 in the top
        // row and the names go into 4, 5 and 6 below it. This loop moves col on to 7, where the
        // next group starts.
        for (int s = 0; s < FPeriod; ++s)
            if (SubColumnExported(s))
                PutCaption(NeedCell(Sheet, top + 1, col++, place), GetSubName(g, s));
    }
    for (int i = 0; i < FPostCols; ++i)
        spanning(PostColNames(i));
    Sheet->MakeBorders(Rect, {xlbInsideHorz, xlbInsideVert}, xllsContinuous, xlbwThin);
}

int TSheetExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Right < CellRect.Left)
        return CellRect.Top;
    const std::vector<TExportReflector *> rows = TableRows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k <= CellRect.Right - CellRect.Left; ++k) {
            IxlCellObject *cell = NeedCell(Sheet, CellRect.Top + int(r), CellRect.Left + k,
                                           "TExportManager.XLFillFixedColumns");
            cell->SetAsString(rows[r]->Names(k).trimmed());
            if (k == 0 && rows[r]->Level() > 0)
                cell->InsertIndent(rows[r]->Level());
        }
    const int next = CellRect.Top + int(rows.size());
    TxlCellRect filled = CellRect;
    filled.Bottom = next - 1;
    if (OnXLAfterDrawFixed && !filled.Inverted())
        OnXLAfterDrawFixed(this, Sheet, &filled);
    // The fit takes in the header row directly above as well, so a column is also wide enough for
    // its caption. Later blocks do the same.
    if (FFixedRows > 0)
        --filled.Top;
    XLAutoFitCol(Sheet, filled);
    return next;
}

QString TSheetExportManager::XLTypeFormat(TCustomSheet *Sheet, TTypeEcoData Type) const
{
    const QString head = XLMakeFmtHead(Sheet->GetThousandSeparator());
    // With a comma, a point and two decimals the result is "#,##0.00"; a type without decimals
    // gets the head alone, with no separator left hanging.
    const int decimals = KvorGetPrecisionForType(Type);
    if (decimals <= 0)
        return head;
    return head + Sheet->GetDecimalSeparator() + QString(decimals, u'0');
}

QString TSheetExportManager::XLMakeFormatString(const QString &S, TItemKind Kind) const
{
    return ::XLMakeFormatString(S, Kind);
}

bool TSheetExportManager::WritesText(TTypeEcoData Type)
{
    return Type == dtString || Type == dtDate;
}

const QString &TSheetExportManager::CellFormat(TCustomSheet *Sheet, TTypeEcoData Type, TItemKind Kind)
{
    // A table writes a handful of distinct formats into thousands of cells;
    // the sheet's separators do not change while one table is written.
    if (m_cellFormatSheet != Sheet) {
        m_cellFormats.clear();
        m_cellFormatSheet = Sheet;
    }
    // Type and kind share one number, which stays unique while a kind is below 256. The returned
    // reference holds until the cache is cleared for another sheet.
    const int key = int(Type) * 256 + int(Kind);
    auto known = m_cellFormats.find(key);
    if (known == m_cellFormats.end())
        known = m_cellFormats.emplace(key, XLMakeFormatString(XLTypeFormat(Sheet, Type), Kind)).first;
    return known->second;
}

// Returns null when nothing was written, for a zero left blank or a type without a value, so the
// caller has to test the result before it styles the cell.
IxlCellObject *TSheetExportManager::WriteValueCell(TCustomSheet *Sheet, int Row, int Col, TTypeEcoData Type,
                                                  TItemKind Kind, Currency Value, const QString &Text, bool Standard)
{
    const char *place = "TExportManager.XLFillColumns";
    const double v = Value.ToDouble();
    auto number = [&]() -> IxlCellObject * {
        // A zero leaves the cell empty, except for costs, whose format has a section of its own
        // for zero.
        if (Value.IsZero() && Kind != ikCOSTS)
            return nullptr;
        IxlCellObject *cell = NeedCell(Sheet, Row, Col, place);
        cell->SetAsFloat(v);
        cell->SetFormatString(CellFormat(Sheet, Type, Kind));
        return cell;
    };
    auto whole = [&] {
        IxlCellObject *cell = NeedCell(Sheet, Row, Col, place);
        // Rounds halves away from zero, so 2.5 is written as 3. Unlike number, it writes a zero
        // too and sets no format.
        cell->SetAsInteger(int(std::lround(v)));
        return cell;
    };
    auto text = [&](const QString &S, TxlHorzAlignment Alignment) {
        IxlCellObject *cell = NeedCell(Sheet, Row, Col, place);
        cell->SetAsString(S);
        cell->SetHorzAlignment(Alignment);
        return cell;
    };
    switch (Type) {
    case dtCost:
    case dtNat:
    case dtPrice:
    case dtIndex:
    case dtPercent:
    case dtDays:
    case dtCostOne: return number();
    // Staff numbers keep their decimals in the period columns and are rounded to whole ones in the
    // side columns and forms.
    case dtStaff: return Standard ? number() : whole();
    case dtInteger: return whole();
    case dtEmpty: return text(u"X"_s, xlhaCentered);
    case dtString: return text(Text, xlhaLeft);
    case dtFixed1:
    case dtFixed2:
    case dtFixed4: {
        // Zeros of the fixed-precision types appear only in the period columns, and there only
        // when m_bShowFloatZeros is set.
        if (Value.IsZero() && !(Standard && m_bShowFloatZeros))
            return nullptr;
        IxlCellObject *cell = NeedCell(Sheet, Row, Col, place);
        cell->SetPrecision(Type == dtFixed1 ? 1 : Type == dtFixed2 ? 2 : 4);
        cell->SetAsFloat(v);
        return cell;
    }
    case dtDate: return text(Text, xlhaRight);
    default: return nullptr;
    }
}

TSheetExportManager::TSideCell TSheetExportManager::SideCell(TExportReflector *R, bool Post, int Idx) const
{
    TSideCell cell;
    // Only the kind is asked by group number; type, value, text and colour go by the side column's
    // own index. Both output routes take their side cells from here.
    const int group = GetStdGroupIndex(Idx);
    if (Post) {
        cell.Type = R->GetPostColDataType(Idx);
        cell.Kind = R->GetPostColDataKind(group);
        R->GetPostColData(Idx, cell.Value);
        R->GetPostColStringData(Idx, cell.Text);
        R->GetPostColColor(Idx, cell.Color);
    } else {
        cell.Type = R->GetPreColDataType(Idx);
        cell.Kind = R->GetPreColDataKind(group);
        R->GetPreColData(Idx, cell.Value);
        R->GetPreColStringData(Idx, cell.Text);
        R->GetPreColColor(Idx, cell.Color);
    }
    return cell;
}

int TSheetExportManager::XLFillSideColumns(TCustomSheet *Sheet, TxlCellRect CellRect, bool Post)
{
    if (!Sheet)
        return CellRect.Top;
    const int count = Post ? FPostCols : FPreCols;
    const std::vector<TExportReflector *> rows = TableRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row without data keeps its line on the sheet: the target row comes from r, so the rows
        // below do not move up.
        if (!rows[r]->HasData())
            continue;
        for (int i = 0; i < count; ++i) {
            const TSideCell cell = SideCell(rows[r], Post, i);
            WriteValueCell(Sheet, CellRect.Top + int(r), CellRect.Left + i, cell.Type, cell.Kind, cell.Value,
                           cell.Text, false);
        }
    }
    TxlCellRect block{CellRect.Left, CellRect.Top, CellRect.Left + count - 1, CellRect.Top + int(rows.size()) - 1};
    if (FFixedRows > 0)
        --block.Top;
    XLAutoFitCol(Sheet, block);
    return CellRect.Top + int(rows.size());
}

int TSheetExportManager::XLFillPreColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    return XLFillSideColumns(Sheet, CellRect, false);
}

// The one walk over the period cells, shared by XLFillStdColumns and XLFillStdCellsAtKinds. Each
// row starts again at the left edge, and col moves only for shown sub-columns, so the visitor gets
// ready positions. The result is the number of rows, not the next free row.
int TSheetExportManager::XLFillStdBlock(TCustomSheet *Sheet, const TxlCellRect &CellRect, const TStdCellVisitor &Visit)
{
    const std::vector<TExportReflector *> rows = TableRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        TExportReflector *er = rows[r];
        if (!er->HasData())
            continue;
        int col = CellRect.Left;
        for (int g = 0; g < FStdCols; ++g)
            for (int s = 0; s < FPeriod; ++s)
                if (SubColumnExported(s))
                    Visit(er, CellRect.Top + int(r), g, s, col++);
    }
    TxlCellRect block{CellRect.Left, CellRect.Top, CellRect.Left + StdBlockWidth() - 1,
                      CellRect.Top + int(rows.size()) - 1};
    if (FFixedRows > 0)
        --block.Top;
    XLAutoFitCol(Sheet, block);
    return int(rows.size());
}

int TSheetExportManager::XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet)
        return CellRect.Top;
    // A row's cells ask its item for their kinds: it is found once a row,
    // since filling the sheet changes no row of the variant.
    const TExportReflector *itemOf = nullptr;
    TKvorObject *item = nullptr;
    const int rows = XLFillStdBlock(Sheet, CellRect, [&](TExportReflector *er, int Row, int g, int s, int Col) {
        if (er != itemOf) {
            itemOf = er;
            item = er->DataItem();
        }
        Currency value;
        QString text;
        er->GetStdColData(g, s, value);
        const TTypeEcoData type = er->GetStdColDataType(g, s);
        // Only text and date cells write the text; formatting every
        // number as text as well would double the cost of a cell.
        if (WritesText(type))
            er->GetStdColStringData(g, s, text);
        WriteValueCell(Sheet, Row, Col, type, er->GetStdColDataKind(GetStdGroupIndex(g), s, item), value, text, true);
    });
    return CellRect.Top + rows;
}

// Writes the period cells with kinds chosen by the caller and skips rows that RowWritten turns
// down, asking it again for each cell. It returns the bottom of the rectangle, where
// XLFillStdColumns returns the row after the last one.
int TSheetExportManager::XLFillStdCellsAtKinds(TCustomSheet *Sheet, const TxlCellRect &CellRect,
                                              const TStdCellKind &Kind,
                                              const std::function<bool(TExportReflector *R)> &RowWritten,
                                              bool CentreVertically)
{
    if (!Sheet)
        return CellRect.Bottom;
    XLFillStdBlock(Sheet, CellRect, [&](TExportReflector *er, int Row, int g, int s, int Col) {
        const TTypeEcoData type = er->GetStdColDataType(g, s);
        // A form has no date cells; anything past the known types is not a
        // value either.
        if (type == dtNone || type > dtCostOne || !RowWritten(er))
            return;
        Currency value;
        QString text;
        er->GetStdColData(g, s, value);
        if (type == dtString)
            er->GetStdColStringData(g, s, text);
        IxlCellObject *cell = WriteValueCell(Sheet, Row, Col, type, Kind(er, g, s), value, text, false);
        if (cell && CentreVertically)
            cell->SetVertAlignment(xlvaCentered);
    });
    return CellRect.Bottom;
}

void TSheetExportManager::XLEqualizeStdColWidths(TCustomSheet *Sheet, int First)
{
    // An empty block puts last before First, and nothing is changed; otherwise each column gets
    // the width of the widest one.
    const int last = First + StdBlockWidth() - 1;
    if (!Sheet || last < First)
        return;
    const int width = Sheet->GetMaxColWidth(First, last);
    for (int c = First; c <= last; ++c)
        Sheet->InternalSetColWidth(c, width);
}

int TSheetExportManager::XLFillPostColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    return XLFillSideColumns(Sheet, CellRect, true);
}

void TSheetExportManager::XLAutoFitCol(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    if (Sheet && !CellRect.Inverted())
        Sheet->AutoFitCol(CellRect);
}

void TSheetExportManager::XLAutoFitRow(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    if (Sheet && !CellRect.Inverted())
        Sheet->AutoFitRow(CellRect);
}

void TSheetExportManager::XLDoAfterFillRect(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (OnXLAfterDrawHeader)
        OnXLAfterDrawHeader(this, Sheet, &Rect);
}

void TSheetExportManager::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    if (!Sheet || !OnXLFinalTuneColumns)
        return;
    TxlCellRect rect{1, 1, Sheet->ClientWidth(), Sheet->ClientHeight()};
    OnXLFinalTuneColumns(this, Sheet, &rect);
}

void TSheetExportManager::XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return;
    // With a default width of 9 the limit is 36: a first column of 50 is cut to 36 and one of 30
    // stays. Wrapping and narrowing come before the row fit, because the heights depend on the
    // final width.
    const int limit = 4 * Sheet->DefaultColWidth();
    if (Sheet->InternalGetColWidth(CellRect.Left) <= limit)
        return;
    const TxlCellRect range{CellRect.Left, CellRect.Top, CellRect.Right, CellRect.Top + MasterRowCount() - 1};
    if (auto cells = Sheet->GetRangeObject(range))
        cells->SetWordWrap(true);
    Sheet->InternalSetColWidth(CellRect.Left, limit);
    XLAutoFitRow(Sheet, range);
}

void TSheetExportManager::DoXLFinalOperations(TCustomSheet *Sheet, TxlCellRect &CellRect)
{
    if (OnXLFinalOperations)
        OnXLFinalOperations(this, Sheet, &CellRect);
}

// ---- ready-made handlers -----------------------------------------------------------------

void TSheetExportManager::XLHeaderPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!CellRect)
        return;
    // The height is cut to one row in the caller's rectangle, so XLFillHeader, which reads the
    // bottom afterwards, starts the data right below that row.
    CellRect->Bottom = CellRect->Top;
    XLFillOneLineHeader(Sheet, *CellRect);
}

void TSheetExportManager::XLStdColsPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect)
        return;
    // The columns written: hidden sub-columns leave none.
    const int first = CellRect->Left + FFixedCols + FPreCols;
    KVOR_ASSERT(StdBlockWidth() <= 0 || first + StdBlockWidth() - 1 <= CellRect->Right,
                "TExportManager.XLStdColsPlugIn_1");
    XLEqualizeStdColWidths(Sheet, first);
}

void TuneStdColumnsToWidest(TExportManager *Manager)
{
    // Managers of other classes are left as they are. The handler keeps a bare pointer to the
    // manager that owns it, so it must not be handed to an object that outlives that manager.
    if (auto *sheets = dynamic_cast<TSheetExportManager *>(Manager))
        sheets->OnXLFinalTuneColumns = [sheets](TSheetExportManager *Sender, TCustomSheet *Sheet,
                                                TxlCellRect *CellRect) {
            sheets->XLStdColsPlugIn_1(Sender, Sheet, CellRect);
        };
}

void TSheetExportManager::XLCenterFixedPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect || RectColCount(*CellRect) <= 1)
        return;
    // Starts at the second column, so the row names in the first one keep their alignment; a
    // rectangle of one column has nothing to centre.
    for (int c = CellRect->Left + 1; c <= CellRect->Right; ++c)
        for (int r = CellRect->Top; r <= CellRect->Bottom; ++r)
            if (IxlCellObject *cell = Sheet->GetCellObject(r, c)) {
                cell->SetHorzAlignment(xlhaCentered);
                cell->SetVertAlignment(xlvaCentered);
            }
}
