#pragma once
// The reported statements of an exchange file brought into a new variant:
// the balance sheet and the income statement by their line codes per period,
// and the cash-flow statement by one of three code sets chosen by the
// period's end and the file's version.

#include "exchange/ImportUtils.h"

class TProject;

// The "Баланс" and "Отчет" sections of every period; records whose code
// matches no line are skipped silently. Errors raised by the families pass
// to the caller.
bool ImportStatementSections(TProject *V, TFEDImportContext &Ctx);
// The "Денежные средства" sections (files from version 2.0). Record problems
// go to the protocol; false (with Ctx.FailReason) when the family failed as
// a whole.
bool ImportMoneyFlowSections(TProject *V, TFEDImportContext &Ctx);
// The ident of the cash-flow line an old form's code feeds; false for a code
// outside the table.
bool OldFlowCodeToIdent(int Code, int &Ident);
