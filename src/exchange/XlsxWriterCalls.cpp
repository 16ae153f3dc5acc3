/*
 * Binds the library's call table once and shares it thereafter.
 */
#include "exchange/XlsxWriterCalls.h"

const TXlsxWriterCalls &XlsxWriterCalls()
{
    static const TXlsxWriterCalls calls = BindSystemCalls<TXlsxWriterCalls>(DRAVENT_XLSXWRITER_SONAME);
    return calls;
}
