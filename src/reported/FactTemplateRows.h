#pragma once
// What a fact variant's template holds in its reported sections beyond what
// creating the families gives: the revenue root (of trade: the goods total),
// the profit rows and the standard tree of the reported costs (of trade: the distribution costs under
// the full cost of the goods sold). Each builder looks for its own family
// and leaves the others alone; a family that holds its rows already is left
// as it is.

class TFamily;

void FillFactGainRoot(TFamily *Family);
void FillFactProfitRows(TFamily *Family);
void FillFactCostRows(TFamily *Family);
// The sample user rows of the reported template of a kind of activity: one
// kind of products (of service and other activities: of services) or of
// goods, and the worker groups under the production payroll (2, 7) and the
// administrative payroll (4, 33) where the template has them. A new variant
// shows the user what to fill; the import of an exchange file replaces them
// with the enterprise's rows, which take their classes.
void FillFactSampleRows(TFamily *Family);
