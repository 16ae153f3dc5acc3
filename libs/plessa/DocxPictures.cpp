/*
 * Keeps the settings of one picture and writes it as a paragraph with a VML shape. The caller sets
 * a handle and a kind and asks for a path, while saving writes markup only and refers to the image
 * by an id. That id comes from the picture's place in the export's list, which also decides who
 * writes the shape type definition. Number and kind have to be set before the path is first asked
 * for, because the path is kept from then on.
 */
#include "plessa/DocxPictures.h"

#include "plessa/DocxStreams.h"
#include "plessa/DocxUtils.h"

#include "core/MessageService.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

TDocxPicture::TDocxPicture() : TDocxAlgnedObject(dxtpPicture)
{
    m_eHorzAlignment = rhaCentered;
}

// The kind is the index into the table, so the table's order has to follow the enumeration. A kind
// out of range gives an empty text.
QString TDocxPicture::Extension(TRTFPictureType Kind)
{
    static const char *const extensions[] = {"", ".bmp", ".ico", ".emf", ".jpg", ".png"};
    return Kind >= rptNone && Kind <= rptPng ? QString::fromLatin1(extensions[Kind]) : QString();
}

QString TDocxPicture::ContentSubtype(TRTFPictureType Kind)
{
    // The other subtypes are the extension without its dot, ".png" giving "png"; for rptNone the
    // result is empty.
    return Kind == rptMetaFile ? u"x-emf"_s : Extension(Kind).mid(1);
}

void TDocxPicture::SetPictureHandle(quintptr Handle, TRTFPictureType Kind)
{
    if (Handle == 0) {
        m_ePictureKind = rptNone;
        return;
    }
    m_hPictHandle = Handle;
    // An unknown kind is stored as rptNone, which keeps Extension within its table.
    m_ePictureKind = Kind >= rptNone && Kind <= rptPng ? Kind : rptNone;
}

int TDocxPicture::GetCrops(TSideType Side) const
{
    return Side >= psLeft && Side <= psBottom ? m_nPiccrop[Side] : -1;
}

void TDocxPicture::SetCrops(TSideType Side, int Twips)
{
    if (Side >= psLeft && Side <= psBottom)
        m_nPiccrop[Side] = Twips;
}

double TDocxPicture::GetCrop(qint32 Sides)
{
    // One number can answer only for all four sides together, so the four low bits must all be set
    // and the four crops equal; otherwise the answer is -1.
    if ((Sides & 15) != 15)
        return -1;
    for (int side = 1; side < 4; ++side)
        if (m_nPiccrop[side] != m_nPiccrop[0])
            return -1;
    return FromTwips(m_nPiccrop[0]);
}

// Bit n of Sides stands for side n: with Sides = 5 sides 0 and 2 change and the others keep their
// crop. A negative value is stored as 0.
void TDocxPicture::SetCrop(qint32 Sides, double Value)
{
    const int twips = std::max(ToTwips(Value), 0);
    for (int side = psLeft; side <= psBottom; ++side)
        if (Sides & (1 << side))
            m_nPiccrop[side] = twips;
}

void TDocxPicture::SetSaveType(TPictureSaveType Value)
{
    if (Value == pstEMBED || Value == pstLINK)
        m_eSaveType = Value;
}

TRTFPtr<IRTFDocument> TDocxPicture::GetDocument()
{
    // Climbs from owner to owner up to the document node; a picture outside a document gives null.
    for (TDocxObject *node = Owner(); node; node = node->Owner())
        if (node->GetRTFType() == dxptDocument)
            return TRTFPtr<IRTFDocument>(dynamic_cast<IRTFDocument *>(node));
    return nullptr;
}

int TDocxPicture::PictureIndex() const
{
    return IndexOfPicture(this);
}

QString TDocxPicture::PictureID() const
{
    // The list counts from 0 and the ids from 1: index 0 gives "Pict01", and a picture without an
    // export (index -1) gives "Pict00".
    return QString::asprintf("Pict%.2d", PictureIndex() + 1);
}

QString TDocxPicture::GetPicturePath()
{
    if (!m_strPicturePath.isEmpty())
        return m_strPicturePath;
    // Nothing is raised into the caller: a folder that cannot be made is told here.
    try {
        // The path is built once, such as "media/image3.png" for number 3, and later changes of
        // number or kind don't alter it. After a failure it stays empty, so the next call tries
        // again.
        const QString folder = QDir(WorkFolder()).filePath(u"media"_s);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw ERTFException(u"Ошибка при создании временного каталога \"%1\""_s.arg(folder));
        m_strPicturePath = QDir(folder).filePath(u"image%1%2"_s.arg(m_nPictureNo).arg(Extension(m_ePictureKind)));
    } catch (const Exception &e) {
        ShowError(e.Message());
    }
    return m_strPicturePath;
}

void TDocxPicture::SaveToStream(TCustomDocxStream &Stream)
{
    if (m_hPictHandle != 0) {
        // Called for its effect: it makes the media folder and fixes the path even if the caller
        // never asked for it.
        GetPicturePath();
        // A handle above 2147483647 does not fit a signed 32-bit number; the picture is then left
        // out after a warning.
        if (m_hPictHandle > quintptr(std::numeric_limits<qint32>::max())) {
            ShowWarning(u"Сообщение не нашло адресата"_s);
            return;
        }
    } else if (!m_bImported) {
        return;
    }
    Stream.WriteComment(u"Picture ID = %1"_s.arg(PictureID()), true);
    WritePictureParagraph(Stream);
}

void TDocxPicture::WritePictureParagraph(TCustomDocxStream &Stream)
{
    Stream.OpenTag(tgPara);
    WriteProps(Stream);
    Stream.OpenTag(tgArea);
    Stream.OpenTag(tgPict);
    // The shape type definition goes out with the first picture of the list only, so the pictures
    // after it carry just their own shape.
    if (PictureIndex() == 0) {
        Stream.OpenTag(tgShapeType);
        Stream.WriteLeveledStringLN(u"<v:stroke joinstyle=\"miter\"/>"_s);
        Stream.OpenTag(tgFormulas);
        for (const char *f : {"if lineDrawn pixelLineWidth 0", "sum @0 1 0", "sum 0 0 @1", "prod @2 1 2",
                              "prod @3 21600 pixelWidth", "prod @3 21600 pixelHeight", "sum @0 0 1", "prod @6 1 2",
                              "prod @7 21600 pixelWidth", "sum @8 21600 0", "prod @7 21600 pixelHeight",
                              "sum @10 21600 0"})
            Stream.WriteLeveledStringLN(u"<v:f eqn=\"%1\"/>"_s.arg(QLatin1StringView(f)));
        Stream.CloseTag(tgFormulas);
        Stream.WriteLeveledStringLN(u"<v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/>"_s);
        Stream.WriteLeveledStringLN(u"<o:lock v:ext=\"edit\" aspectratio=\"t\"/>"_s);
        Stream.CloseTag(tgShapeType);
    }
    // Points with two decimals in six places, always with a decimal point.
    Stream.OpenTag(tgShape, QString::asprintf("style=\"width:%6.2fpt;height:%6.2fpt\"", double(m_nPictureWidth),
                                              double(m_nPictureHeight)));
    // The relationship of the image has to carry this same id, or the shape finds no image.
    Stream.WriteLeveledStringLN(u"<v:imagedata r:id=\"%1\" o:title=\"\" />"_s.arg(PictureID()));
    Stream.CloseTag(tgShape);
    Stream.CloseTag(tgPict);
    Stream.CloseTag(tgArea);
    Stream.CloseTag(tgPara);
}
