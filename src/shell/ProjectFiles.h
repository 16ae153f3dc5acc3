#pragma once
// The file of a variant. One byte layout serves the variant files
// ("Variants/<NNNNNN>.var"), the exchange files (".fct", ".pln") and the
// variant templates. Little-endian; "tagged" values are those of the object
// stream (Streamables.h). As this program writes it (format version 36):
//
//   "ZORV"                     4 raw bytes; a file without them is read as version 1 from its first byte
//   format version             raw 32-bit integer
//   product code               tagged integer (7)                        versions >= 19
//   date of saving             raw 8-byte date-time, time of day 0       versions >= 10
//   description head           TProjectDescription::SaveHeadToStream
//   extended enterprise card   raw record, 1416 bytes (1336 before 25)   versions >= 21, not while created
//   base fact variant          tagged integer, discarded                 versions < 9
//   cost sharing method        tagged integer                            versions 9..32
//   economic begin date        tagged float                              versions >= 10
//   notes                      tagged string                             versions >= 18
//   reserved                   tagged integer 0                          versions >= 15
//   families                   host tail: count, list of (class name, family stream)
//   attached document          ".var" only: tagged name, tagged size, raw bytes; or the byte 0
//   filler                     zeros up to 65536 bytes in all
//
// Readers take every file as untrusted: a damaged file ends in one of the
// messages below or the stream's read error, never in a crash or a huge
// allocation.

#include "core/KvorTypes.h"
#include "core/ProjectDescriptions.h"
#include "core/Streams.h"

#include <QString>

#include <functional>

inline constexpr char kVariantFileMagic[4] = {'Z', 'O', 'R', 'V'};
// Files are written from a buffer of at least this size.
inline constexpr qint64 kVariantFileBufferSize = 65536;

// Messages of the readers.
QString VersionTooNewMessage();      // variant reader, version above 36
QString ForeignProductMessage();     // variant reader, product code other than 7
QString FutureFileDateMessage();     // variant reader, date of saving after today
QString HeadMismatchMessage();       // head-only reader, version above 36 or date after today
QString DamagedCardMessage();        // an enterprise card whose own size is neither 1336 nor 1416

// The product code of the file read last, process-wide (0 for files before version 19).
extern quint8 ReadProductCode;

// What the file reader and writer need of the program around them.
struct TProjectFileHooks {
    // Asks the organisation manager for the card of P->PrjEntNum and fills
    // P and the card P->Reserved points at; false when it failed.
    std::function<bool(TProjectCreateStruct *P)> RefreshEnterpriseCard;
    // The day of today; the system clock when unset.
    std::function<TDateTime()> Today;
};
TProjectFileHooks &ProjectFileHooks();

TDateTime TodayDate();

// ---- pieces of the layout shared by the readers and the writer ----

// Reads the magic and the version; answers 1, with the position back at the
// start, when the magic is missing.
qint32 ReadFileMagicAndVersion(TStream &Stream);
void WriteFileMagicAndVersion(TStream &Stream);
// Reads the enterprise card of a file of the given version into Card (1416
// bytes from version 25, 1336 before). The card's own size field decides
// when the two differ; a size other than 1336 or 1416 refuses the file with
// DamagedCardMessage. A short card is widened to the current record as it is
// read: its size field says 1416 and the added bytes are zero, so that every
// later write of the card says what it holds.
void ReadEnterpriseCard(TStream &Stream, qint32 Version, TAdditionalOrgManagerInfo &Card);
// The document name of a file reduced to a plain file name: no folder, no
// "..", no characters that a file name cannot hold. Empty when nothing is left.
QString CleanAttachedDocumentName(const QString &Name);

// The description of a variant file without its families: what the variant
// list shows, and the place where the enterprise can be rewritten in place.
class TVarDesc : public TProjectDescription
{
    KVOR_OBJECT_CLASS(TVarDesc)

public:
    explicit TVarDesc(TKvorHostObject *AOwner);

    QString FileName() const { return sFileName; }
    qint64 FilePos() const { return iFilePos; }

    // Reads the head of the file (fields up to the description head).
    void LoadFromFile(const QString &FileName) override;
    void LoadFromStream(TStream &Stream) override;
    // Magic, version, product code (ignored), date of saving, description
    // head; refuses a version above 36 or a date after today with HeadMismatchMessage.
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &) override {}
    // The in-place rewrite: at FilePos, the host head, the kind and the
    // enterprise number, with the same widths as the stored values.
    void SaveHeadToStream(TStream &Stream) override;
    void SaveTailToStream(TStream &) override {}
    // Rewrites the enterprise kind and number in the file read last.
    void RewriteEnterpriseInFile();

    TDateTime DoGetFromTime() override { return FFromTime; }
    TDateTime DoGetToTime() override { return FToTime; }

private:
    QString sFileName;
    qint64 iFilePos = 0;
};
