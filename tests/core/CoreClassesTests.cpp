#include "core/CoreClasses.h"
#include "core/KvorHostObjects.h"

#include <gtest/gtest.h>

// Every class that a stored variant may name must be known after start-up
// registration, whatever the letter case in the file.
TEST(CoreClasses, StoredClassNamesAreKnownAfterStartUp)
{
    RegisterCoreClasses();
    for (const char *name : {"TStreamable", "TIntegerList", "TKvorObject", "TKvorHostObject",
                             "TKvorItem", "TFamily", "TTreeFamily", "TFamilyManager",
                             "TDescItem", "THeaderItem", "TGlobalItem", "TDataItem", "TSomeData",
                             "TItemIdentsList", "TProjectDescription", "tkvoritem"})
        EXPECT_TRUE(IsClassRegistered(QString::fromLatin1(name))) << name;
    for (const char *name : {"TKvorItem", "TTreeFamily", "TDescItem"})
        EXPECT_NE(FindKvorClass(QString::fromLatin1(name)), nullptr) << name;
}
