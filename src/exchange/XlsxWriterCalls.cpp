#include "exchange/XlsxWriterCalls.h"

#include "core/LibraryLoaders.h"

const TXlsxWriterCalls &XlsxWriterCalls()
{
    static const TXlsxWriterCalls calls = [] {
        const TSystemLibrary library(DRAVENT_XLSXWRITER_SONAME);
        TXlsxWriterCalls bound;
#define DRAVENT_XLSXWRITER_BIND(Name) library.Bind(bound.Name, #Name);
        DRAVENT_XLSXWRITER_CALLS(DRAVENT_XLSXWRITER_BIND)
#undef DRAVENT_XLSXWRITER_BIND
        return bound;
    }();
    return calls;
}
