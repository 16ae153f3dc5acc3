// Puts back the spreadsheet back end's seams (file dialog, opener, text
// measuring) that a test replaced, whatever way the test ends.
#pragma once

#include "exchange/ZxExcelExporters.h"

class ZxSeamsGuard
{
public:
    ZxSeamsGuard() : m_saved(ZxExportSeams()) {}
    ~ZxSeamsGuard() { ZxExportSeams() = m_saved; }
    ZxSeamsGuard(const ZxSeamsGuard &) = delete;
    ZxSeamsGuard &operator=(const ZxSeamsGuard &) = delete;

private:
    TZxExportSeams m_saved;
};
