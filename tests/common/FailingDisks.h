#pragma once
// The ways a disk fails a save, one table for every writer: it takes part of
// the new file (a file-size limit), or the whole of it and then refuses to put
// it in place of the old one (full, no rights, read-only). Each case carries
// the reason the user reads.
//
//   for (const DiskFailure &c : DiskFailures({0, size / 2})) {
//       SCOPED_TRACE(c);
//       OnFailingDisk(c, [&] { EXPECT_FALSE(Save()); });
//       ... the message names the file and c.Reason ...
//   }

#include "common/FailingRename.h"
#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <initializer_list>
#include <ostream>
#include <vector>

struct DiskFailure {
    qint64 Limit; // the bytes the disk takes, or -1: all of them
    int Refused;  // the error of the rename, or 0: none
    QString Reason;
};

// What a trace of a failed case says of it.
inline std::ostream &operator<<(std::ostream &Out, const DiskFailure &C)
{
    if (C.Limit >= 0)
        return Out << "a disk that takes " << C.Limit << " bytes";
    return Out << "a rename refused with error " << C.Refused;
}

// A disk that takes each of Limits bytes, then the three refused renames.
inline std::vector<DiskFailure> DiskFailures(std::initializer_list<qint64> Limits)
{
    std::vector<DiskFailure> failures;
    for (const qint64 limit : Limits)
        failures.push_back({limit, 0, QStringLiteral("файл больше, чем диск позволяет записать")});
    failures.push_back({-1, ENOSPC, QStringLiteral("на диске нет места")});
    failures.push_back({-1, EACCES, QStringLiteral("нет прав на запись в папку")});
    failures.push_back({-1, EROFS, QStringLiteral("папка доступна только для чтения")});
    return failures;
}

// Runs Save on a disk that fails as C says; a save on a disk that refuses the
// rename must have reached it, once.
template <class TSave>
void OnFailingDisk(const DiskFailure &C, TSave &&Save)
{
    if (C.Limit >= 0) {
        FileSizeLimit full{rlim_t(C.Limit)};
        ASSERT_TRUE(full.Active());
        Save();
    } else {
        FailingRename refused(C.Refused);
        Save();
        EXPECT_EQ(refused.Refused(), 1);
    }
}
