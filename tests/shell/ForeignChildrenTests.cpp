// A variant file that puts into a section a child of a class the section does
// not take is damaged: reading it is a read error naming the file and the
// class, before anything of that class is made, and the file stays as it was.
#include "ShippedTemplateFixtures.h"

#include "core/ChildClasses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <string>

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

} // namespace
