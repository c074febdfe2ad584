/*
 * Gives each document test a temporary directory with a fresh control file, and records message
 * boxes instead of showing them. Build fills that file through the store's own calls before a test
 * opens it as a document. Open keeps the documents it returns in m_open, and Close takes them out,
 * so that TearDown can close what a test left open before the library is terminated and the
 * directory deleted.
 */
#include "control_file_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rmadmin.h"

void DocumentTest::SetUp() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char templ[] = "/tmp/tolvane-document-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    m_dir = templ;
    m_path = m_dir + "/acme.lcf";
    ASSERT_EQ(RM_Initialize(9), 0) << RM_GetErrorA();
    ASSERT_EQ(RMX_CreateLCFA(m_path.c_str(), kAdminPassword, kUsersPassword), 0) << RM_GetErrorA();
    AfxSetMessageBoxHook([this](const MessageBoxShown& shown) {
        m_shown.push_back(shown);
        return IDOK;
    });
}

void DocumentTest::TearDown() {
    while (!m_open.empty()) {
        // Close takes its pointer by reference and erases it from m_open, so it gets a copy and
        // not the vector's own element.
        CLCFDoc* pDoc = m_open.back();
        Close(pDoc);
    }
    // The hook captured this and must not outlive the fixture.
    AfxSetMessageBoxHook({});
    RM_Terminate();
    if (!m_dir.empty())
        std::filesystem::remove_all(m_dir);
}

void DocumentTest::Build(const std::function<void(HLCF)>& steps) {
    HLCF h = 0;
    ASSERT_EQ(RM_OpenLCFA(m_path.c_str(), &h), 0) << RM_GetErrorA();
    ASSERT_EQ(RM_LCFLoginA(h, 1, kAdminPassword), 0) << RM_GetErrorA();
    steps(h);
    EXPECT_EQ(RM_CommitLCF(h), 0) << RM_GetErrorA();
    EXPECT_EQ(RM_CloseLCF(h), 0) << RM_GetErrorA();
}

std::string DocumentTest::MakeInfobase(const std::string& name, const char* pszTitle) {
    std::string path = m_dir + "/" + name;
    EXPECT_EQ(RMX_CreateInfobaseFileA(path.c_str(), pszTitle, kInfobasePassword), 0) << RM_GetErrorA();
    return path;
}

CLCFDoc* DocumentTest::Open(const std::string& path) {
    CLCFDoc* pDoc = new CLCFDoc;
    if (!pDoc->OnOpenDocument(path.c_str())) {
        // The framework destroys the new frame, and with it closes the document.
        pDoc->OnCloseDocument();
        return nullptr;
    }
    pDoc->SetPathName(path.c_str());
    m_open.push_back(pDoc);
    return pDoc;
}

void DocumentTest::Close(CLCFDoc*& pDoc) {
    std::erase(m_open, pDoc);
    pDoc->OnCloseDocument(); // deletes the document
    pDoc = nullptr;
}

RMLICENSEA DocumentTest::Licence(const char* pszName, const char* pszText1) {
    RMLICENSEA record{};
    record.dwSize = sizeof record;
    // The record was zeroed, so copying at most size - 1 characters leaves a terminator even when
    // a long name is cut.
    std::strncpy(record.szName, pszName, sizeof record.szName - 1);
    std::strncpy(record.szText1, pszText1, sizeof record.szText1 - 1);
    return record;
}

int EnumRecorder::Callback(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    auto* self = reinterpret_cast<EnumRecorder*>(lContext);
    self->rows.push_back({pszName, nKind, dwID});
    // A negative nStopAfter lets the enumeration run to its end. With 2, the first row returns
    // true and the second returns false.
    return self->nStopAfter < 0 || int(self->rows.size()) < self->nStopAfter;
}

void PrintTo(const EnumRow& row, std::ostream* os) {
    *os << "{" << row.name << ", " << row.kind << ", " << row.id << "}";
}
