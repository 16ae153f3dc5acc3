// A host that adopts its children by class refuses, as a damaged stream, a
// child of a class it does not take, before anything of that class is made.
#include "ShippedTemplateFixtures.h"

#include "assets/GlobalListFamilies.h"
#include "core/ChildClasses.h"
#include "economics/CustomerItems.h"
#include "loans/LeasingFamilies.h"
#include "loans/LeasingItems.h"
#include "statements/FinLocalFamilies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ForeignChildren : public ShippedTemplates {};

// The tail of a host holding one child of class Name: the count, the list,
// the class name, then (for the cash-flow lines, which store it) the key.
QByteArray TailWithOneChild(const QString &Name)
{
    TMemoryStream stream;
    TStreamable::WriteInteger(stream, 1);
    TStreamable::WriteListBegin(stream);
    TStreamable::WriteString(stream, Name);
    TStreamable::WriteInteger(stream, 5);
    TStreamable::WriteInteger(stream, 1);
    TStreamable::WriteListEnd(stream);
    return stream.Bytes();
}

// Every kind of host that adopts the children its stream names (each section
// of every template and of the global information, the sections no template
// fills, the variant, the holder of the global lists, the project manager, a
// customer list, a leasing agreement) refuses a registered row class it does
// not take, with the read error that names the class and the host.
TEST_F(ForeignChildren, EveryKindOfHostRefusesARowOfAClassItDoesNotTake)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[11]));
    ASSERT_NE(v, nullptr);
    // A host made for the test and what frees it.
    struct Host {
        TKvorHostObject *Object;
        std::function<void()> Free;
    };
    std::vector<std::function<Host()>> makers;
    std::set<std::string> names;
    const auto section = [&](TKvorHostObject *Owner, const QString &Name) {
        if (!names.insert(Name.toStdString()).second)
            return;
        makers.push_back([Owner, Name] {
            TKvorObject *made = Owner->CreateNewKvorObject(Name);
            return Host{dynamic_cast<TKvorHostObject *>(made), [made] { delete made; }};
        });
    };
    // Sections that store their rows by key alone, or nothing, adopt no class.
    const auto adopts = [](TKvorObject *Family) {
        static const std::set<std::string> tailless = {"TSubInvestFamily", "TOnPayFamily", "TSubLoansFamily"};
        auto *family = dynamic_cast<TFamily *>(Family);
        return family && !family->GetIsOutFamily() && !dynamic_cast<TByGlbFamily *>(Family) &&
               !dynamic_cast<TFinLocalBaseFamily *>(Family) && !tailless.count(Family->ClassName());
    };
    for (const TemplateKind &k : kTemplateKinds) {
        TProject *t = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        ASSERT_NE(t, nullptr) << k.File;
        for (int i = 0; i < t->GetCount(); ++i)
            if (TKvorObject *family = t->GetItems(i); family && adopts(family))
                section(v, QString::fromLatin1(family->ClassName()));
        t->SetDirty(false);
        Manager.CloseProject(t);
    }
    for (const char16_t *name : {u"TLoansFamily", u"TLeasingFamily", u"TUseProfitFamily", u"TFactGoodsFamily",
                                 u"TFactTradeFamily", u"TGoodsFamily"})
        section(v, QString::fromUtf16(name));
    TFamilyManager *globals = Manager.GetFamilyManager();
    for (int i = 0; i < globals->GetCount(); ++i)
        if (TKvorObject *family = globals->GetItems(i))
            section(globals, QString::fromLatin1(family->ClassName()));
    const int sections = int(makers.size());
    makers.push_back([] {
        auto *h = new TFamilyManager(nullptr);
        return Host{h, [h] { delete h; }};
    });
    makers.push_back([this] {
        auto *h = new TProject(&Manager);
        return Host{h, [h] { delete h; }};
    });
    makers.push_back([] {
        auto *h = new TProjectManager(nullptr);
        return Host{h, [h] {
                        h->CloseAllProjects(true);
                        delete h;
                    }};
    });
    makers.push_back([] {
        auto *h = new TPartnerLinksObject(nullptr);
        return Host{h, [h] { delete h; }};
    });
    makers.push_back([v] {
        TKvorObject *leasing = v->CreateNewKvorObject(u"TLeasingFamily"_s);
        auto *family = dynamic_cast<TKvorHostObject *>(leasing);
        return Host{family ? dynamic_cast<TKvorHostObject *>(family->CreateNewKvorObject(u"TLeasingItem"_s))
                           : nullptr,
                    [leasing] { delete leasing; }};
    });

    for (const auto &make : makers) {
        const Host host = make();
        ASSERT_NE(host.Object, nullptr);
        const QString hostName = QString::fromLatin1(host.Object->ClassName());
        SCOPED_TRACE(hostName.toStdString());
        QString foreign;
        for (const char16_t *name : {u"TPartnerItem", u"TFinLocalInpItem"})
            if (!HostTakesChildClass(host.Object->KvorClassType(), FindKvorClassType(QString::fromUtf16(name)))) {
                foreign = QString::fromUtf16(name);
                break;
            }
        ASSERT_FALSE(foreign.isEmpty());
        TMemoryStream stream(TailWithOneChild(foreign));
        try {
            host.Object->LoadTailFromStream(stream);
            ADD_FAILURE() << "read";
        } catch (const EReadError &e) {
            // The section that holds the host is named; hosts outside every
            // section (the variant, the holders of variants and of global
            // lists, a partner list alone) name none.
            const TFamily *section = nullptr;
            for (const TKvorObject *o = host.Object; o && !section; o = o->Owner())
                section = dynamic_cast<const TFamily *>(o);
            EXPECT_EQ(e.Message(), section ? u"Раздел %1 содержит строку недопустимого вида."_s.arg(
                                                 const_cast<TFamily *>(section)->GetIdentNo())
                                           : u"Файл содержит объект недопустимого вида."_s);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        host.Free();
    }
    // The sections of the templates and the global lists are all there.
    EXPECT_GE(sections, 30);
    v->SetDirty(false);
}

} // namespace
