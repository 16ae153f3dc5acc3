#pragma once
// The economic data of an exchange file stored in a new reported variant:
// the importer of the variant's kind of activity builds the variant's own
// rows from the description sections, then stores, period by period, the
// volumes, sales, stocks, norms, purchases, goods movements, payroll and
// costs of the data sections.

#include "exchange/ImportUtils.h"

class TProject;

// Whether the kind of activity of an activity code has an importer.
bool HasActivityImporter(int ActivityCode);
// The importer of V's kind of activity; false (with Ctx.FailReason) when
// it failed as a whole or the kind has none.
bool ImportActivityData(TProject *V, TFEDImportContext &Ctx);
