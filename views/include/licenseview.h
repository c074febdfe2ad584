// The licence editor (form 149): one licence of a control file, opened as a further view on the document.
#pragma once

#include "baseformview.h"

class CLCFDoc;

class CLicenseView : public CBaseFormView {
    DECLARE_DYNCREATE(CLicenseView)
protected:
    CLicenseView();

public:
    CLCFDoc* GetDocument() const;

    // Takes the licence the document chose for the next editor.
    void OnInitialUpdate() override;
    // The licence shown for the licence kind; 0 for every other kind.
    unsigned long GetActiveID(int nKind) override;

    // The licence shown; 0 while the editor holds a licence that does not exist yet.
    unsigned long m_dwLicenseID = 0;
};
