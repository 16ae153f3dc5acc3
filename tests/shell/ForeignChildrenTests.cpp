// A variant file that puts into a section a child of a class the section does
// not take is damaged: reading it is a read error naming the file and the
// class, before anything of that class is made, and the file stays as it was.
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

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A string as the tagged stream stores it.
QByteArray StoredString(const QString &Value)
{
    TMemoryStream stream;
    TStreamable::WriteString(stream, Value);
    return stream.Bytes();
}

// Every kind of section of the shipped templates, given one foreign child: a
// plain row where the section takes a narrower class of rows, otherwise an
// object that is no row at all.
TEST_F(ForeignChildren, EverySectionRefusesAChildOfAClassItDoesNotTake)
{
    QTemporaryDir dir;
    std::set<std::string> tried;
    int refusedPlainRows = 0;
    int refused = 0;
    int notWritten = 0;
    for (const TemplateKind &k : kTemplateKinds) {
        TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
        ASSERT_NE(v, nullptr) << k.File;
        for (int i = 0; i < v->GetCount(); ++i) {
            auto *family = dynamic_cast<TFamily *>(v->GetItems(i));
            if (!family || !tried.insert(family->ClassName()).second)
                continue;
            SCOPED_TRACE(family->ClassName());
            const bool takesPlainRows = HostTakesChildClass(family->KvorClassType(), &TKvorItem::ClassInfo);
            ASSERT_FALSE(HostTakesChildClass(family->KvorClassType(), &TKvorHostObject::ClassInfo));
            const QString foreignName = takesPlainRows ? u"TKvorHostObject"_s : u"TKvorItem"_s;
            auto *row = new TKvorItem(family);
            const QString path = dir.filePath(QString::fromLatin1(family->ClassName()) + u".fct"_s);
            v->SaveToFile(path);
            delete row;
            const QByteArray plain = StoredString(u"TKvorItem"_s);
            // A section that writes only rows of its own kind is not given one here.
            if (ReadAll(path).count(plain) == 0) {
                ++notWritten;
                continue;
            }
            ++refused;
            if (takesPlainRows) {
                // The plain row's class name becomes that of an object that is no row.
                QByteArray bytes = ReadAll(path);
                ASSERT_EQ(bytes.count(plain), 1);
                bytes.replace(plain, StoredString(foreignName));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(bytes);
            } else {
                ++refusedPlainRows;
            }
            const QByteArray before = ReadAll(path);

            auto reread = std::make_unique<TProject>(&Manager);
            try {
                reread->LoadFromFile(path);
                ADD_FAILURE() << "read";
            } catch (const EReadError &e) {
                EXPECT_EQ(e.Message(), u"Ошибка чтения файла \"%1\": класс \"%2\" недопустим в \"%3\""_s.arg(
                                           QDir::toNativeSeparators(path), foreignName,
                                           QString::fromLatin1(family->ClassName())));
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_EQ(ReadAll(path), before);
        }
        v->SetDirty(false);
        Manager.CloseProject(v);
    }
    // The economic sections, among others, take their own rows only.
    EXPECT_GE(refusedPlainRows, 5);
    EXPECT_GE(refused, 24);
    // Sections whose writers store rows of their own kind alone are not tried.
    EXPECT_GT(notWritten, 0);
}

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
            EXPECT_EQ(e.Message(), u"Ошибка чтения: класс \"%1\" недопустим в \"%2\""_s.arg(foreign, hostName));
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
