// Feeds arbitrary bytes to the INI readers: the file is read through TIniFile
// (from the disk on every call) and TMemIniFile (once into memory), and every
// section, key and typed value is read. Besides "no crash, no leak, no hang",
// both readers must agree, the canonical lines of the memory file must read
// back to the same contents, and every section, key and value the file gave
// must survive being written into a fresh file and read again.

#include "FuzzCheck.h"
#include "FuzzFolders.h"

#include "core/IniFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {


struct Setup {
    bool inMemory = UseMemoryTempFolder();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("fuzz.ini"));
};

void ReadTyped(const TCustomIniFile &ini, const QString &section, const QString &key)
{
    (void)ini.ReadInteger(section, key, 7);
    (void)ini.ReadBool(section, key, true);
    (void)ini.ReadFloat(section, key, 1.5);
    (void)ini.ReadDate(section, key, 2.0);
    (void)ini.ReadTime(section, key, 0.25);
    (void)ini.ReadDateTime(section, key, 3.5);
}

// The whole contents as (section, key, value) lines.
QStringList Contents(const TCustomIniFile &ini)
{
    QStringList all;
    for (const QString &section : ini.ReadSections())
        for (const QString &key : ini.ReadSection(section))
            all.append(section + u'\x1F' + key + u'\x1F' + ini.ReadString(section, key, QString()));
    return all;
}

// A text the writer keeps as it is: one on a single line (a line break in a
// name or value is written as a blank).
bool Keepable(const QString &value)
{
    return !value.contains(u'\n') && !value.contains(u'\r');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    {
        QFile f(setup.path);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    TIniFile disk(setup.path);
    TMemIniFile memory(setup.path);
    const QStringList sections = memory.ReadSections();
    Check(disk.ReadSections() == sections);
    for (const QString &section : sections) {
        const QStringList keys = memory.ReadSection(section);
        Check(disk.ReadSection(section) == keys);
        Check(memory.SectionExists(section) == !keys.isEmpty());
        for (const QString &key : keys) {
            Check(memory.ValueExists(section, key));
            Check(disk.ReadString(section, key, QString()) == memory.ReadString(section, key, QString()));
            ReadTyped(memory, section, key);
        }
        (void)disk.ReadSectionValues(section);
    }

    // The canonical form reads back to the same contents.
    const QStringList contents = Contents(memory);
    TMemIniFile canonical;
    canonical.SetStrings(memory.GetStrings());
    Check(Contents(canonical) == contents);

    // Whatever the file held, written into a fresh file, reads back.
    TMemIniFile fresh;
    for (const QString &line : contents) {
        const QStringList parts = line.split(u'\x1F');
        if (parts.size() != 3 || !Keepable(parts[0]) || !Keepable(parts[1]) || !Keepable(parts[2]))
            continue;
        if (fresh.WriteString(parts[0], parts[1], parts[2]))
            Check(fresh.ReadString(parts[0], parts[1], QStringLiteral("\x01")) == parts[2]);
    }

    // Typed values written from the input's first bytes read back.
    if (size >= 8) {
        qint32 i = 0;
        double d = 0;
        std::memcpy(&i, data, sizeof i);
        std::memcpy(&d, data, sizeof d);
        TMemIniFile typed;
        Check(typed.WriteInteger(QStringLiteral("T"), QStringLiteral("I"), i));
        Check(typed.ReadInteger(QStringLiteral("T"), QStringLiteral("I"), i + 1) == i);
        Check(typed.WriteFloat(QStringLiteral("T"), QStringLiteral("F"), d));
        const double back = typed.ReadFloat(QStringLiteral("T"), QStringLiteral("F"), 0.5);
        Check(!std::isfinite(d) ? back == 0.5 : back == d);
        typed.WriteDateTime(QStringLiteral("T"), QStringLiteral("D"), d);
        typed.WriteDate(QStringLiteral("T"), QStringLiteral("D1"), d);
        typed.WriteTime(QStringLiteral("T"), QStringLiteral("D2"), d);
        ReadTyped(typed, QStringLiteral("T"), QStringLiteral("D"));
    }
    return 0;
}
