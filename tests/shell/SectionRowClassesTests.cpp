// Each section of a variant takes from a file exactly the row classes it
// holds: the rows it makes, the rows its windows add, the rows of its
// template and the rows of older files it reads and converts. Every row
// class the program registers is offered to every section of every template
// through a file: a row of a class the section holds is read; any other
// class is a damaged file, refused with a Russian message that names the
// file and the section, and the variants already open stay as they were.
#include "CraftedFiles.h"
#include "SectionRowTable.h"
#include "ShippedTemplateFixtures.h"

#include "common/LoggedWarnings.h"
#include "common/VariantFingerprints.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/FileErrors.h"
#include "partners/PartnerLists.h"
#include "partners/PartnersFamilies.h"
#include "partners/MainPartnerItems.h"
#include "shell/UserDataFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Every row class the program's lists register.
std::vector<TKvorObjectClass> RegisteredRowClasses()
{
    std::vector<TKvorObjectClass> rows;
    const QHash<QString, QStringList> lists = KvorClassLists();
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        if (const TKvorObjectClass c = FindKvorClassType(it.key()); c && c->InheritsFrom(&TItemStub::ClassInfo))
            rows.push_back(c);
    return rows;
}

QString Refusal(const QString &Path, qint16 Section)
{
    return u"Файл \"%1\" поврежден или не является файлом варианта.\nРаздел %2 содержит строку недопустимого вида."_s
        .arg(QDir::toNativeSeparators(Path))
        .arg(Section);
}

// The section Family of V saved alone in a variant file of V's kind at
// Path: the section is lent to a variant of the same description for the
// save and comes back.
void SaveSectionAlone(TProjectManager &Manager, TProject *V, TFamily *Family, const QString &Path)
{
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    V->AskParam(&record);
    auto holder = std::make_unique<TProject>(&Manager);
    holder->CreateParam(&record);
    V->Remove(Family);
    Family->SetOwner(holder.get());
    holder->Add(Family);
    try {
        holder->SaveToFile(Path);
    } catch (...) {
        holder->Remove(Family);
        Family->SetOwner(V);
        V->Add(Family);
        throw;
    }
    holder->Remove(Family);
    Family->SetOwner(V);
    V->Add(Family);
    holder->SetDirty(false);
}

// The refusal or the exception's text of reading Path; empty when it is read.
QString ReadFailure(TProjectManager &Manager, const QString &Path, std::unique_ptr<TProject> *Read = nullptr)
{
    auto project = std::make_unique<TProject>(&Manager);
    try {
        project->LoadFromFile(Path);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
    project->SetDirty(false);
    if (Read)
        *Read = std::move(project);
    return QString();
}

class SectionRows : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
};

TEST_P(SectionRows, EverySectionTakesExactlyTheRowClassesItHolds)
{
    const TemplateKind &k = GetParam();
    const std::vector<TKvorObjectClass> rowClasses = RegisteredRowClasses();
    ASSERT_EQ(rowClasses.size(), 168u);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    const QByteArray probeName = StoredString(u"TKvorItem"_s);
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(k));
    ASSERT_NE(v, nullptr);
    // A variant of the other kind the user has open beside it.
    TProject *bystander = CreateProjectFromTemplate(&Manager, NewVariantRecord(kTemplateKinds[k.IsFact ? 11 : 6]));
    ASSERT_NE(bystander, nullptr);
    const VariantFingerprint bystanderBefore = FingerprintOf(bystander);
    LogWarnings log;

    std::vector<TFamily *> families;
    for (int i = 0; i < v->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(v->GetItems(i)))
            families.push_back(family);
    int sections = 0;
    for (TFamily *family : families) {
        const std::string name = family->ClassName();
        SCOPED_TRACE(name);
        const auto entry = SectionRowClasses().find(name);
        // Whether the section names its rows by class in a file: a plain
        // row given to it is written under its class name, or not at all.
        auto *probe = new TKvorItem(family);
        // First in the section, so that a file refuses it before the rows
        // that follow it are read.
        family->Move(family->IndexOf(probe), 0);
        SaveSectionAlone(Manager, v, family, path);
        delete probe;
        const QByteArray plain = FileBytes(path);
        if (entry == SectionRowClasses().end()) {
            EXPECT_EQ(plain.count(probeName), 0) << "a section that stores rows by class is missing from the table";
            continue;
        }
        ++sections;
        const auto oldForms = kOldFormsOnly.find(name);
        const auto takesOld = [&](const char *Class) {
            return oldForms != kOldFormsOnly.end() && oldForms->second.count(Class) == 1;
        };
        for (TKvorObjectClass c : rowClasses)
            EXPECT_EQ(HostTakesChildClass(family->KvorClassType(), c),
                      entry->second.count(c->Name) == 1 || takesOld(c->Name))
                << c->Name;
        if (kSectionsStoringNothing.count(name)) {
            EXPECT_EQ(plain.count(probeName), 0);
            continue;
        }
        ASSERT_EQ(plain.count(probeName), 1);
        const qint16 number = family->GetIdentNo();
        // A row of another section's class, read by the user's command.
        const QString foreign = entry->second.count("TPartnerItem") ? u"TCostItem"_s : u"TPartnerItem"_s;
        WriteFileBytes(path, QByteArray(plain).replace(probeName, StoredString(foreign)));
        log.Lines.clear();
        EXPECT_EQ(MessageOfReadingFile(Manager, Services, Messages, path), Refusal(path, number));
        // The classes are for the log.
        EXPECT_TRUE(log.Lines.join(u'\n').contains(foreign)) << qPrintable(log.Lines.join(u'\n'));
        // The files that offer each class leave out most of the zeros that
        // fill a small variant file up: the row is refused before them.
        const QByteArray head = plain.left(plain.indexOf(probeName));
        QByteArray tail = plain.mid(head.size() + probeName.size());
        qsizetype used = tail.size();
        while (used > 0 && tail[used - 1] == 0)
            --used;
        tail.truncate(std::min(tail.size(), used + 256));
        for (TKvorObjectClass c : rowClasses) {
            const QString className = QString::fromLatin1(c->Name);
            SCOPED_TRACE(c->Name);
            if (!entry->second.count(c->Name)) {
                WriteFileBytes(path, head + StoredString(className) + tail);
                EXPECT_EQ(ReadFailure(Manager, path), Refusal(path, number));
                continue;
            }
            // A row of a class the section holds, made in it, is read back.
            TKvorItem *row = nullptr;
            if (c == &TMainPartnerItem::ClassInfo) {
                // The main row of a partner comes with the partner, which stays.
                TPartnerDef partner;
                InitPartnerDef(partner);
                partner.PartnerId = 777;
                partner.Name = u"Партнер"_s;
                ASSERT_NE(dynamic_cast<TPartnersFamily *>(family), nullptr);
                static_cast<TPartnersFamily *>(family)->AddToPartnersList(partner);
            } else {
                row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(className));
                ASSERT_NE(row, nullptr);
                if (name == "TFactInputFlowFamily" && c != &TDataFactFlowItem::ClassInfo)
                    row->SetGroupNo(35); // a line of the layout of 2011
                row->SetIdentNo(qint16(30000));
            }
            SaveSectionAlone(Manager, v, family, path);
            delete row;
            std::unique_ptr<TProject> read;
            EXPECT_EQ(ReadFailure(Manager, path, &read), QString());
            TFamily *again = read ? read->GetFamilies(number) : nullptr;
            ASSERT_NE(again, nullptr);
            // The row comes back as what the section reads it as (a trade plan's
            // costs read an economic row of older files as a labour row).
            TKvorObject *back = nullptr;
            for (int i = 0; i < again->GetCount() && !back; ++i)
                if (auto *item = dynamic_cast<TKvorItem *>(again->GetItems(i));
                    item && (row ? item->GetIdentNo() == 30000 : std::string(item->ClassName()) == c->Name))
                    back = item;
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(entry->second.count(back->ClassName()), 1u) << back->ClassName();
        }
    }
    v->SortFamilies();
    v->SetDirty(false);
    EXPECT_GE(sections, 2);
    EXPECT_EQ(Differences(bystanderBefore, FingerprintOf(bystander)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Templates, SectionRows, ::testing::ValuesIn(kTemplateKinds), TemplateTestName);

} // namespace
