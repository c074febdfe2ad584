// Editing in the tree view of a running program: logins, mouse drags through the tree's widgets, keys, the
// hints other views receive, and the control file as the store wrote it after the program ended.
#pragma once

#include <QtCore/Qt>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hint_recorder.h"
#include "tree_view_fixture.h"

// What the control file holds: "Licence{infobase,...;user,...} ..." with the licences in the store's order,
// and the path under which each licence includes each infobase.
struct FileContents {
    std::string text;
    std::map<std::pair<std::string, std::string>, std::string> paths; // (licence, infobase title) -> path
};

class TreeEditTest : public TreeViewTest {
protected:
    void TearDown() override;

    // Opens the file as Open() does, with the hint log attached to the document.
    void OpenLogged(const std::vector<LicenceSpec>& licences = AcmeLicences());
    // Starts the program on a control file already made at this path.
    void OpenPath(const std::string& path);
    std::string Path() const { return m_session.m_env.dir / "acme.lcf"; }

    // Level 1 or 2 with its password, 0 logs out.
    void Login(int nLevel);

    // The gestures of a drag with the left button, each on the tree's own widgets.
    void BeginDrag(HTREEITEM hFrom, CLCFView* pView = nullptr);
    void MoveTo(HTREEITEM hOver, CLCFView* pView = nullptr);
    void PressKey(Qt::Key key, CLCFView* pView = nullptr);
    void ReleaseKey(Qt::Key key, CLCFView* pView = nullptr);
    // Releases the button over the item, with these keys held.
    void DropOn(HTREEITEM hOver, Qt::KeyboardModifiers keys = Qt::NoModifier, CLCFView* pView = nullptr);
    // All of it: press on hFrom, move beyond the drag distance, move onto hTo, press Ctrl there when asked,
    // release.
    void Drag(HTREEITEM hFrom, HTREEITEM hTo, bool bCtrl = false, CLCFView* pView = nullptr);
    // A key typed into the tree, as a person presses it.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, CLCFView* pView = nullptr);

    // The entries under the control-file item as the tree shows them, without kinds.
    std::string Shown(CLCFView* pView = nullptr) const;
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> TakeBoxes();
    // Whether the view enables a command now.
    bool Enabled(UINT nID, CLCFView* pView = nullptr);
    // The cursor a drag shows now, as a resource number (0: none of the drag cursors).
    UINT DragCursor() const;

    // Ends the program (the document commits) and reads the file through the store.
    FileContents FileAfterClose();

    HintRecorder m_hintLog;
    bool m_bHintLogAttached = false;
};

// The file of the Acme licences, as the fixture makes it.
constexpr const char* kAcmeFile = "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob}";
