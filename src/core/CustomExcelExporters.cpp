/*
 * Holds the sheets, the state flags and the current sheet of a workbook under export, and picks
 * its tab names. The sheet list drives ownership: its notification frees a sheet that is deleted
 * from it and drops the current-sheet pointer if it pointed there. Flag changes made through
 * SetStates go to DoStateChange, which informs the listener first and stores the new set
 * afterwards. For naming, the captions of the other sheets are collected and the wanted name is
 * altered until it clashes with none of them.
 */
#include "core/CustomExcelExporters.h"

#include "core/MessageService.h"
#include "core/TextHelpers.h"

#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TCustomExcelExporter::TCustomExcelExporter()
{
    // The list owns the sheets: a sheet that leaves it is freed, and the
    // current sheet never outlives its place in the list.
    m_pSheetList.NotifyEvent = [this](TemplateList<TCustomSheet *> *, TCustomSheet *const &Sheet,
                                      TIntListNotification Action) {
        if (Action != ilnDeleted || !Sheet)
            return;
        if (Sheet == m_pCurrentSheet)
            m_pCurrentSheet = nullptr;
        delete Sheet;
    };
}

TCustomExcelExporter::~TCustomExcelExporter()
{
    // The list is emptied here, not left to its own destructor, because the notification uses
    // m_pCurrentSheet, which is declared after the list and so ends its life first.
    OnStateChange = nullptr;
    m_pSheetList.Clear();
}

bool TCustomExcelExporter::DetachWorkBook()
{
    SetStates({efBookAttached}, false);
    return true;
}

bool TCustomExcelExporter::Connect()
{
    // Connecting twice sends one event at most: the second call enters a state that is already
    // set.
    SetStates({efConnected}, true);
    return true;
}

bool TCustomExcelExporter::Disconnect()
{
    SetStates({efConnected}, false);
    return true;
}

void TCustomExcelExporter::ClearSheetList()
{
    m_pSheetList.Clear();
    // The notification resets the pointer only for a listed sheet; SetCurrentSheet accepts
    // unlisted ones too, so it is cleared here as well.
    m_pCurrentSheet = nullptr;
}

void TCustomExcelExporter::DoStateChange(TExcelStates Enter, TExcelStates Leave)
{
    // The listener runs before the assignment below, so State() still gives it the old set.
    if (OnStateChange) {
        bool effective = false;
        for (int s = 0; s < TExcelStates::kMemberCount && !effective; ++s) {
            const auto state = TExcelState(s);
            effective = (Enter.Contains(state) && !m_eExcelStates.Contains(state))
                || (Leave.Contains(state) && m_eExcelStates.Contains(state));
        }
        if (effective)
            OnStateChange(this, Enter, Leave);
    }
    // Computed from the member as it is after the event, so states the listener changed itself are
    // not lost.
    m_eExcelStates = (m_eExcelStates + Enter) - Leave;
}

void TCustomExcelExporter::AutoFitCol(const TxlCellRect &R)
{
    if (m_pCurrentSheet)
        m_pCurrentSheet->AutoFitCol(R);
}

void TCustomExcelExporter::AutoFitRow(const TxlCellRect &R)
{
    if (m_pCurrentSheet)
        m_pCurrentSheet->AutoFitRow(R);
}

bool TCustomExcelExporter::TrySetNumberSeparators(QChar, QChar)
{
    return false;
}

bool TCustomExcelExporter::StateSet(TExcelStates Mask) const
{
    // Subtracting twice gives the intersection: for Mask {efConnected, efBookLoaded} with only
    // efConnected set, the inner difference is {efBookLoaded} and the outer {efConnected}, hence
    // true. An empty mask gives false.
    return !(Mask - (Mask - m_eExcelStates)).IsEmpty();
}

bool TCustomExcelExporter::StatesSet(TExcelStates Mask) const
{
    return (Mask - m_eExcelStates).IsEmpty();
}

void TCustomExcelExporter::SetStates(TExcelStates Mask, bool Enable)
{
    if (Enable)
        DoStateChange(Mask, {});
    else
        DoStateChange({}, Mask);
}

int TCustomExcelExporter::AddSheet(std::unique_ptr<TCustomSheet> ASheet)
{
    if (!ASheet)
        return -1;
    // Ownership is given up only after Add returns; if it throws, ASheet still frees the sheet.
    const int index = m_pSheetList.Add(ASheet.get());
    ASheet.release();
    return index;
}

TCustomSheet *TCustomExcelExporter::GetSheets(int I) const
{
    return I >= 0 && I < SheetCount() ? m_pSheetList.Get(I) : nullptr;
}

std::unique_ptr<TCustomSheet> TCustomExcelExporter::SetSheets(int I, std::unique_ptr<TCustomSheet> Value)
{
    if (I < 0 || I >= SheetCount())
        return Value;
    std::unique_ptr<TCustomSheet> replaced(m_pSheetList.Get(I));
    m_pSheetList.Put(I, Value.release());
    if (m_pCurrentSheet == replaced.get())
        m_pCurrentSheet = nullptr;
    return replaced;
}

int TCustomExcelExporter::CurrentSheetIndex() const
{
    return m_pCurrentSheet ? m_pSheetList.IndexOf(m_pCurrentSheet) : -1;
}

void TCustomExcelExporter::SetCurrentSheetIndex(int Value)
{
    if (Value == CurrentSheetIndex() || Value < 0 || Value >= SheetCount())
        return;
    m_pCurrentSheet = m_pSheetList.Get(Value);
}

void TCustomExcelExporter::ActivateFirstSheet()
{
    if (SheetCount() > 0)
        m_pSheetList.First()->Activate();
}

// ---- sheet names ------------------------------------------------------------------

QString ValidSheetName(const QString &AName, const QStringList &Taken, int Position)
{
    QString name = TCustomSheet::NormalizedCaption(AName);
    if (name.isEmpty())
        name = QStringLiteral("Лист%1").arg(Position);
    // Case-folded on both sides, so "Costs" clashes with "COSTS".
    QSet<QString> taken;
    for (const QString &t : Taken)
        taken.insert(t.toCaseFolded());
    if (!taken.contains(name.toCaseFolded()))
        return name;
    // Ends because Taken is finite and each n gives another candidate: with "costs" and "COSTS_2"
    // taken, "Costs" becomes "Costs_3".
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        // The suffix counts towards the 31 characters: "_2" leaves 29 for the base, "_10" leaves
        // 28.
        QString base = name.left(kMaxSheetNameLength - suffix.size());
        // The cut may fall inside a surrogate pair; the orphaned first half is dropped.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
        // Avoids a doubled underscore: "Costs_" gives "Costs_2".
        while (base.endsWith(u'_'))
            base.chop(1);
        const QString candidate = base + suffix;
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

QString TSheetExporter::NameSheet(TCustomSheet *Sheet, const QString &Name)
{
    // The pointer is looked up before it is used, so an unlisted sheet is not dereferenced.
    const int index = Sheet ? SheetList().IndexOf(Sheet) : -1;
    if (index < 0)
        return QString();
    QStringList taken;
    // The sheet's own caption is left out; otherwise giving it the same name again would add "_2".
    for (int i = 0; i < SheetCount(); ++i)
        if (i != index)
            taken << GetSheets(i)->Caption();
    const QString name = ValidSheetName(Name, taken, index + 1);
    Sheet->SetCaption(name);
    return name;
}

QStringList TSheetExporter::SheetNames() const
{
    QStringList names;
    for (int i = 0; i < SheetCount(); ++i)
        names << GetSheets(i)->Caption();
    return names;
}

// ---- helpers ----------------------------------------------------------------------

bool SameTrimmedText(const QString &A, const QString &B)
{
    return TrimBlanks(A).compare(TrimBlanks(B), Qt::CaseInsensitive) == 0;
}

bool CheckFileWritable(const QString &FileName)
{
    const QFileInfo info(FileName);
    if (!info.exists())
        return true;
    // Opened for writing as it is: never created, never truncated. A folder
    // fails here for every user, root included, and a pipe without a reader
    // fails at once instead of blocking.
    const int fd = ::open(QFile::encodeName(FileName).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Saved at once, since later calls may overwrite errno.
    const int code = errno;
    ShowError(QStringLiteral("Невозможно открыть файл: %1 ошибка %2 \n(%3)")
                  .arg(FileName, QString::number(code), QString::fromLocal8Bit(std::strerror(code))));
    return false;
}
