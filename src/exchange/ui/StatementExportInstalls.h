#pragma once
// The text forms and the statutory statement forms behind the export
// services: every grid window writes its text form through the text
// manager, the statement windows choose their statutory managers by name.

struct TExportServices;

void InstallStatementExports(TExportServices &Services);
