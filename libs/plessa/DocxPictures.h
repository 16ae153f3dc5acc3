#pragma once
// Pictures: a paragraph of its own holding a VML picture whose image file
// the caller stores at the path the picture hands out (in the "media"
// folder of the export's work folder). The export lists its pictures; the
// package gives each a relationship and each image kind a content type.

#include "plessa/DocxObjects.h"

class TDocxPicture final : public TDocxAlgnedObject, public virtual IRTFPicture
{
public:
    TDocxPicture();

    // ---- IRTFPicture ----
    void SetPictureHandle(quintptr Handle, TRTFPictureType Kind) override;
    TRTFPictureType GetPictureKind() override { return m_ePictureKind; }
    qint32 GetScaleX() override { return m_nPicscaleX; }
    qint32 GetScaleY() override { return m_nPicscaleY; }
    void SetScaleX(qint32 Value) override { m_nPicscaleX = Value; }
    void SetScaleY(qint32 Value) override { m_nPicscaleY = Value; }
    double GetCrop(qint32 Sides) override;
    void SetCrop(qint32 Sides, double Value) override;
    TPictureSaveType GetSaveType() override { return m_eSaveType; }
    void SetSaveType(TPictureSaveType Value) override;
    TRTFPtr<IRTFDocument> GetDocument() override;
    // Empty (after a message) when the media folder cannot be made.
    QString GetPicturePath() override;
    qint32 GetPictureWidth() override { return m_nPictureWidth; }
    void SetPictureWidth(qint32 Value) override { m_nPictureWidth = Value; }
    qint32 GetPictureHeight() override { return m_nPictureHeight; }
    void SetPictureHeight(qint32 Value) override { m_nPictureHeight = Value; }
    qint32 GetModificator() override { return m_nModificator; }
    void SetModificator(qint32 Value) override { m_nModificator = Value; }

    // ---- the node ----
    int PictureNo() const { return m_nPictureNo; }
    void SetPictureNo(int Value) { m_nPictureNo = Value; }
    // Position in the export's picture list; -1 without an export.
    int PictureIndex() const;
    // "Pict01" for the first picture of the export.
    QString PictureID() const;
    void SetPictureRelation(int Value) { m_nPictureID = Value; }
    // The crop of one side in twips; -1 for a side that is none.
    int GetCrops(TSideType Side) const;
    void SetCrops(TSideType Side, int Twips);
    // A comment naming the picture and its paragraph; nothing without a picture.
    void SaveToStream(TCustomDocxStream &Stream) override;
    const char *ClassName() const override { return "TDocxPicture"; }
    // A picture of a document read back: its image is copied from the
    // package into the picture's own file.
    void SetImported(bool Value) { m_bImported = Value; }
    bool ParseNodeXML(const QDomNode &Node) override;

    // ".bmp", ".ico", ".emf", ".jpg", ".png"; empty for none.
    static QString Extension(TRTFPictureType Kind);
    // The content subtype of the kind ("x-emf" for a metafile).
    static QString ContentSubtype(TRTFPictureType Kind);

private:
    ~TDocxPicture() override = default;
    void WritePictureParagraph(TCustomDocxStream &Stream);

    quintptr m_hPictHandle = 0;
    int m_nPictureWidth = 630;
    int m_nPictureHeight = 370;
    int m_nPicscaleX = 100;
    int m_nPicscaleY = 100;
    int m_nPiccrop[4] = {0, 0, 0, 0};
    int m_nPictureNo = 0;
    int m_nPictureID = 0;
    int m_nModificator = 0;
    QString m_strPicturePath;
    TRTFPictureType m_ePictureKind = rptNone;
    TPictureSaveType m_eSaveType = pstEMBED;
    bool m_bImported = false;
};
