// The child frame of every view. It never closes by itself: a close request goes to its view as the
// close-view command, and the view calls DoClose when the frame may go. Its caption names the document
// and, for the settings view and the licence editor, what the view shows.
#pragma once

#include "cframewnd.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // Closes the frame the framework's way, which also decides whether the document closes with it.
    void DoClose();

protected:
    void OnClose();

    DECLARE_MESSAGE_MAP()
};
