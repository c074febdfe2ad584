// The settings view of a control file (form 132), opened as a further view on the document.
#pragma once

#include "baseformview.h"

class CLCFDoc;

class CLCFGlobalView : public CBaseFormView {
    DECLARE_DYNCREATE(CLCFGlobalView)
protected:
    CLCFGlobalView();

public:
    CLCFDoc* GetDocument() const;
};
