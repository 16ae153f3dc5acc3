/*
 * Fits a grid whose value columns share one look-up period into the window's width.
 * AfterConstruction and each resize event run FormResize, which divides the viewport between the
 * name column and the value columns and passes the name width on to ApplyNameLimit.
 * FullColumnsWidth uses the same measures in reverse, so that the window can ask for enough width
 * at opening.
 */
#include "assets/ui/OneDateForms.h"

#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"

#include <QScrollBar>

#include <algorithm>

TIOOneDateForm::TIOOneDateForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption,
                               int AHeaderPeriod, int AFixedRows)
    : TIOEcoForm(AViewLink, AViewType, DesignCaption, AHeaderPeriod, AFixedRows)
{
}

void TIOOneDateForm::AfterConstruction()
{
    TIOEcoForm::AfterConstruction();
    FormResize();
}

int TIOOneDateForm::GetDateIndex(int)
{
    return LookUpStartIndex();
}

int TIOOneDateForm::GetSubColumn(int ACol)
{
    // The first column after the fixed ones is sub-column 0; with one fixed column, grid column 2
    // gives 1.
    return ACol - grItems->FixedCols();
}

TTimeType TIOOneDateForm::DoGetLookUpTimeType()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOOneDateForm.DoGetLookUpTimeType");
    return project->GetTimeType();
}

void TIOOneDateForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    Info.EIFlags |= 1;
}

void TIOOneDateForm::resizeEvent(QResizeEvent *Event)
{
    TIOEcoForm::resizeEvent(Event);
    FormResize();
}

void TIOOneDateForm::FormResize()
{
    // Fewer than two columns would make n zero or less, and the division below needs at least one
    // value column.
    if (!grItems || grItems->ColCount() < 2)
        return;
    const int width = grItems->viewport()->width();
    const int n = grItems->ColCount() - 1;
    int c = TextWidth(grItems->font(), TestString()) + 2 * grItems->Margins();
    const int f = TextWidth(grItems->font(), FirstColCaption());
    int limit;
    if (width < f) {
        limit = width;
        c = 0;
    } else {
        const int w = width - n * grItems->GridLineWidth();
        // Squeezes the value columns equally so that the caption still fits. For a width of 500,
        // two value columns of 200, grid lines of 1 and a caption of 150: w is 498, less than 550,
        // so c becomes 174 and the name column gets 150.
        if (w < n * c + f)
            c = std::max(0, (w - f) / n);
        limit = w - n * c;
    }
    for (int col = 1; col < grItems->ColCount(); ++col)
        grItems->SetColWidths(col, c);
    grItems->SetColWidths(0, std::max(0, limit));
    ApplyNameLimit(limit - 1);
}

int TIOOneDateForm::FullColumnsWidth()
{
    const int n = grItems->ColCount() - 1;
    const int c = TextWidth(grItems->font(), TestString()) + 2 * grItems->Margins();
    return TextWidth(grItems->font(), FirstColCaption()) + n * (c + grItems->GridLineWidth());
}

int TIOOneDateForm::MissingOpeningWidth()
{
    if (!grItems || grItems->ColCount() < 2)
        return TIOEcoForm::MissingOpeningWidth();
    return std::max(TIOEcoForm::MissingOpeningWidth(), FullColumnsWidth() - grItems->viewport()->width());
}

void TIOOneDateForm::ApplyNameLimit(int ALimit)
{
    SetLimit(ALimit);
    // Without rows the limit is only stored, so a caller that adds rows later must run the fitting
    // again.
    if (ReflexCount() == 0)
        return;
    SetNameWidthLimits(ALimit);
    if (ALimit > 0)
        CalcRowHeights();
}
