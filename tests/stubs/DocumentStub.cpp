// The stand-in document libraries (see DocumentStub.h).
#include "stubs/DocumentStub.h"

#include "common/NullRTFObjects.h"

#include <algorithm>
#include <cstring>

namespace {

// One object, built on first use, holds both the scripted answers and the recorded calls; the
// exporters, GetRTFExport and the test all reach it here. The zeroed Kind keeps its last byte, so
// it stays terminated.
TDocumentStub &Script()
{
    static TDocumentStub script = [] {
        TDocumentStub s;
        std::strncpy(s.Kind, DOCUMENT_STUB_KIND, sizeof s.Kind - 1);
        return s;
    }();
    return script;
}

[[maybe_unused]] void CopyText(char16_t *Target, std::size_t Size, const char16_t *Text)
{
    // Clearing the whole target removes the rest of a longer earlier text. At most Size - 1 units
    // are copied, 259 of 260, and a null text leaves the target empty.
    std::fill(Target, Target + Size, u'\0');
    for (std::size_t i = 0; Text && Text[i] && i + 1 < Size; ++i)
        Target[i] = Text[i];
}

class StubExporter final : public NullRTFExport
{
public:
    StubExporter() { ++Script().Alive; }
    void AddRef() override { ++m_refs; }
    void Release() override
    {
        // The count starts at 1 for the caller, so a single Release without AddRef destroys the
        // exporter and lowers Alive.
        if (--m_refs == 0)
            delete this;
    }
    qint32 Execute() override
    {
        ++Script().Executes;
        return Script().ExecuteResult;
    }
    void SetUseHeader(bool Value) override { Script().UseHeader = Value; }
    void SetAutoShowWord(bool Value) override { Script().AutoStart = Value; }
    // The initial -1, meaning never set, reads as false.
    bool GetNotNumberedTables() override { return Script().NotNumberedTables == 1; }
    void SetNotNumberedTables(bool Value) override { Script().NotNumberedTables = Value; }

private:
    ~StubExporter() override { --Script().Alive; }
    int m_refs = 1;
};

} // namespace

extern "C" {

Q_DECL_EXPORT TDocumentStub *DocumentStubScript()
{
    return &Script();
}

#ifndef STUB_WITHOUT_GET_RTF_EXPORT
Q_DECL_EXPORT qint32 GetRTFExport(const TRTFExportParams *Params, IRTFExport **Exporter)
{
    TDocumentStub &s = Script();
    ++s.Calls;
    if (!Exporter)
        return 1;
    *Exporter = nullptr;
    if (!IsRTFExportParams(Params))
        return 1;
    s.SawParams = true;
    CopyText(s.RegKey, std::size(s.RegKey), Params->RegKey);
    s.SawFile = Params->FileParams != nullptr;
    if (Params->FileParams) {
        CopyText(s.FileName, std::size(s.FileName), Params->FileParams->FileName);
        s.ShowAppend = Params->FileParams->ShowAppend;
        s.Permission = Params->FileParams->Permission;
    }
    // The exporter and the answer are scripted separately, so a test can pair a failing answer
    // with an exporter or success with none.
    if (s.MakeExporter)
        *Exporter = new StubExporter;
    return s.Answer;
}
#endif
}
