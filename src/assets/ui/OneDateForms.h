#pragma once
// The base of the windows that show the state at the start of planning only:
// every data column stands for the base period (period 0), one value kind
// per column. The window's own look-up is that one period, while the
// variant keeps its range. The columns share the window's width: the name
// column takes what the value columns, each as wide as the test string,
// leave over.

#include "views/IOEcoForms.h"

class TIOOneDateForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TIOOneDateForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption, int AHeaderPeriod,
                   int AFixedRows);
    const char *ClassName() const override { return "TIOOneDateForm"; }
    // The form's creation, then one fitting of the columns.
    void AfterConstruction() override;

    // ---- inherited operations answered here ----
    int GetDateIndex(int ACol) override;
    int GetSubColumn(int ACol) override;
    int DoGetLookUpStartIndex() override { return 0; }
    int DoGetLookUpStopIndex() override { return 0; }
    int DoGetLookUpStep() override { return 1; }
    int DoGetRange() override { return 1; }
    TTimeType DoGetLookUpTimeType() override;
    void FillExportParams(TExportInfoStruct &Info) override;

    // Fits the columns into the grid's width.
    virtual void FormResize();
    // The grid width at which the fitting leaves every value column the
    // width of the test string.
    virtual int FullColumnsWidth();
    // A window opens wide enough for its value columns whole (the area
    // allowing), not with them squeezed to what its first size leaves.
    int MissingOpeningWidth() override;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    // The name-width limit to every row and the rows' heights after it.
    void ApplyNameLimit(int ALimit);
};
