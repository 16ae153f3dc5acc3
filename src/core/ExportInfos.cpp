/*
 * Resets an export description to its defaults and cuts texts to field length.
 */
#include "core/ExportInfos.h"

void InitExportInfo(TExportInfoStruct &Info)
{
    Info = TExportInfoStruct();
    Info.Size = kExportInfoSize;
    Info.EIPeriod = 1;
    Info.EIFixedCols = 1;
}

QString LimitExportText(const QString &Text, int MaxChars)
{
    return Text.left(MaxChars);
}
