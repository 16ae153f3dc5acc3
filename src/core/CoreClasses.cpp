#include "core/CoreClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/DescItems.h"
#include "core/Families.h"
#include "core/FinReferences.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/ProjectDescriptions.h"
#include "core/SomeDatas.h"

void RegisterCoreClasses()
{
    const TKvorClassList list("core");
    // The names streams carry for values that are no data-model objects.
    for (const char *name : {"TStreamable", "TStreamableList", "TStreammedList", "TIntegerList"})
        RegisterStreamableClass(QString::fromLatin1(name));
    RegisterKvorClasses({
        // The object model.
        &TKvorObject::ClassInfo,
        &TLinkedKvorObject::ClassInfo,
        &TKvorHostObject::ClassInfo,
        &TLinkedHostObject::ClassInfo,
        // Rows.
        &TItemStub::ClassInfo,
        &TKvorItem::ClassInfo,
        // Sections and the holder of the global lists.
        &TFamily::ClassInfo,
        &TTreeFamily::ClassInfo,
        &TFamilyManager::ClassInfo,
        // Description rows, headers, catalogue rows and data rows.
        &TDescItem::ClassInfo,
        &TCustomHeaderItem::ClassInfo,
        &THeaderItem::ClassInfo,
        &TGlobalItem::ClassInfo,
        &TDataItem::ClassInfo,
        // The description of a variant.
        &TProjectDescription::ClassInfo,
    });
    // Values of streams made by name: the holders of one value and the
    // lists of row keys.
    RegisterStreamableFactory(QStringLiteral("TSomeData"), &ConstructStreamable<TSomeData>);
    RegisterStreamableFactory(QStringLiteral("TStreamableString"), &ConstructStreamable<TStreamableString>);
    RegisterStreamableFactory(QStringLiteral("TStreamableInteger"), &ConstructStreamable<TStreamableInteger>);
    RegisterStreamableFactory(QStringLiteral("TStreamableFlags"), &ConstructStreamable<TStreamableFlags>);
    RegisterStreamableFactory(QStringLiteral("TItemIdentsList"), &ConstructStreamable<TItemIdentsList>);
    // A section holds rows; the holder of the global lists, sections.
    RegisterChildClasses(&TFamily::ClassInfo, {&TItemStub::ClassInfo});
    RegisterChildClasses(&TFamilyManager::ClassInfo, {&TFamily::ClassInfo});
}
