#pragma once
// The statutory form managers by their class names: the forms of 2004 and
// before, those of 2011 on and the statements of fact flows, each answered by
// the unit that holds its class.

#include "core/DateSerials.h"
#include "core/ExportManagers.h"

#include <QString>

#include <memory>
#include <optional>

class TKvorObject;

// A statutory form manager by its class name with the export date and, for
// the managers that take it, the window's user-report mode; null for an
// unknown name.
std::unique_ptr<TExportManager> CreateStdFormManager(const QString &ManagerName, TKvorObject *Owner,
                                                     TDateTime ExportDate, std::optional<bool> UserReportMode);
