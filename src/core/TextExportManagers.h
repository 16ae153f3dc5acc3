#pragma once
// The manager that writes one window as a plain text form: a grid view hands
// it the file name, the variant, the export description record and its rows,
// then asks for the file. The statement windows also set the form's period,
// date and texts through the setters below; a manager that writes no
// statutory form ignores them.

#include "core/DateSerials.h"
#include "core/ExportInfos.h"
#include "core/KvorObjects.h"

#include <QString>

#include <functional>

class TKvorItem;

class TTextExportManager
{
public:
    virtual ~TTextExportManager() = default;
    virtual void SetProject(TKvorObject *Project) = 0;
    virtual void CreateParam(const TExportInfoStruct &Info) = 0;
    virtual void Init(const TExportInfoStruct *Info) = 0;
    virtual void ExportToText() = 0;

    // ---- the statutory forms of the statement windows ----
    virtual void SetCurrentPeriod(int) {}
    virtual void SetExportDate(TDateTime) {}
    virtual void SetOnGetTitle(std::function<QString()>) {}
    // The date line under the title ("на 31 декабря 2011 г.").
    virtual void SetOnGetDate(std::function<QString()>) {}
    virtual void SetOnGetFormNo(std::function<int()>) {}
    virtual void SetOnGetFormCode(std::function<QString()>) {}
    virtual void SetOnGetFooterTail(std::function<QString()>) {}
    // The titles of a main table by its order: ";" ends a column, "|" breaks a line.
    virtual void SetOnGetMainTableTitles(std::function<QString(int TableOrder)>) {}
    // Whether a line is written without its code.
    virtual void SetOnGetNeedHideCode(std::function<bool(TKvorItem *Line)>) {}
    // Before a row is written: the section (main table) it belongs to; a
    // line the handler leaves alone keeps the section of the row before.
    virtual void SetBeforePrintRow(std::function<void(TKvorItem *Line, int &Section)>) {}
    // Whether a row is left out; the line is null for a row without one.
    virtual void SetOnSkipRow(std::function<bool(TKvorItem *Line)>) {}
};
