// Feeds whole documents to append to, up to a megabyte, to the DOCX reader
// and the kept-table rewriter. An input beginning with "PK" is the package
// itself. Any other input is a recipe for a package of this library's
// shape, so that deep and wide main documents are reached at once:
//   byte 0       flags: bit 0 leaves out the library's marker, bits 1-3
//                pick the element the nesting starts with
//   bytes 1-3    nesting depth (little endian; up to kMaxXmlDepth + 8 is used)
//   bytes 4-5    how many times the fragment stands in the innermost element
//   the rest     the fragment, as XML text
// The nesting stops a few levels past the deepest the reader takes, and the
// repeated fragments at 16 KB: deeper reaches nothing more, and longer only
// repeats what a shorter document holds, at a cost that would take the rate
// of inputs far below a hundred a second (a package given whole is read as
// it stands, up to the longest input of a run). The document is stored,
// not deflated, in a package with the other parts (packages given whole
// reach the inflating) and read; every table of the body read is then
// prepared and written back. Besides "no crash, no leak, no hang", a
// document nested deeper than the reader's limit or without the marker is
// never accepted.

#include "FuzzCheck.h"
#include "FuzzFolders.h"

#include "plessa/DocxParsers.h"
#include "plessa/DocxStreams.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Setup {
    bool inMemory = UseMemoryTempFolder();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("fuzz.docx"));
};

const char *const kNesting[] = {"w:tbl", "w:tr", "w:tc", "w:p", "w:r", "w:pict", "w:sectPr", "w:tblPr"};
constexpr qsizetype kMaxRepeated = qsizetype(16) << 10;
// The body and the document element stand above the nesting.
constexpr qsizetype kMaxNesting = kMaxXmlDepth + 8;

struct Recipe {
    QByteArray Document;
    bool Marked = true;
    qsizetype Depth = 0;
};

Recipe Build(const uint8_t *data, size_t size)
{
    Recipe r;
    if (size < 6)
        return r;
    const unsigned flags = data[0];
    r.Marked = !(flags & 1u);
    const qsizetype depth =
        std::min(qsizetype(data[1]) | qsizetype(data[2]) << 8 | qsizetype(data[3]) << 16, kMaxNesting);
    const qsizetype width = qsizetype(data[4]) | qsizetype(data[5]) << 8;
    const QByteArray fragment(reinterpret_cast<const char *>(data + 6), qsizetype(size - 6));
    QByteArray open, close;
    for (qsizetype i = 0; i < depth; ++i) {
        open += '<';
        open += kNesting[(i + (flags >> 1)) % 8];
        open += '>';
        r.Depth = i + 1;
    }
    for (qsizetype i = r.Depth - 1; i >= 0; --i) {
        close += "</";
        close += kNesting[(i + (flags >> 1)) % 8];
        close += '>';
    }
    QByteArray inner;
    for (qsizetype i = 0; i < width && inner.size() + fragment.size() <= kMaxRepeated; ++i)
        inner += fragment;
    r.Document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
                 "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                 "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body>" +
                 open + inner + close + "<w:sectPr>" +
                 (r.Marked ? QByteArray("<!-- ") + DocxOwnMarker().toUtf8() + " -->" : QByteArray()) +
                 "<w:pgSz w:w=\"11906\" w:h=\"16838\" /></w:sectPr></w:body></w:document>";
    return r;
}

bool WritePackage(const QString &Path, const QByteArray &Document)
{
    static const QByteArray types = "<?xml version=\"1.0\"?><Types/>";
    static const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"/document.xml\"/></Relationships>";
    static const QByteArray documentRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId7\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/></Relationships>";
    static const QByteArray image = "\x89PNG";
    const std::pair<const char *, const QByteArray *> parts[] = {{"[Content_Types].xml", &types},
                                                                 {"_rels/.rels", &rels},
                                                                 {"_rels/document.xml.rels", &documentRels},
                                                                 {"media/image1.png", &image},
                                                                 {"document.xml", &Document}};
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, data] : parts) {
        zip_source_t *source = zip_source_buffer(zip, data->constData(), zip_uint64_t(data->size()), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

// Every table of the body, outermost ones only, as the reader keeps them.
void RewriteTables(QDomDocument &Document)
{
    TWordStream stream;
    std::vector<QDomNode> stack{Document.documentElement()};
    while (!stack.empty()) {
        const QDomNode node = stack.back();
        stack.pop_back();
        if (TagOfName(node.nodeName()) == tgTable) {
            if (PrepareKeptTable(node))
                WriteKeptTable(stream, node);
            GetNodeText(node);
            continue;
        }
        for (QDomNode c = node.lastChild(); !c.isNull(); c = c.previousSibling())
            stack.push_back(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    Recipe recipe;
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        QFile file(setup.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    } else {
        recipe = Build(data, size);
        if (recipe.Document.isEmpty() || !WritePackage(setup.path, recipe.Document))
            return 0;
    }
    try {
        TDocxDocumentParser parser;
        if (parser.AnalyseDocXFile(setup.path)) {
            Check(recipe.Marked && recipe.Depth + 2 <= kMaxXmlDepth);
            RewriteTables(parser.Document());
            parser.RelationshipFile(QStringLiteral("rId7"));
        }
    } catch (const Exception &) {
    }
    QFile::remove(setup.path);
    return 0;
}
