// The tab control: a tab bar over a framed display area.
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QVariant>

#include "afx_bridge.h"
#include "cimagelist.h"
#include "control_factory.h"
#include "ctabctrl.h"
#include "utf8_text.h"

// A Qt tab bar sits along the top of a plain widget that paints the frame of the display area
// below it. The CTabCtrl methods find this widget and work on its bar, where each inserted tab
// carries a pair of numbers: its image index and the caller's parameter. A tab change by the user
// sends the parent TCN_SELCHANGING and then TCN_SELCHANGE, while insertions and SetCurSel raise a
// flag that keeps both back.
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

class AfxTabWidget : public QWidget {
public:
    explicit AfxTabWidget(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
        // The bar's own base line is off because paintEvent draws the frame.
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        setFocusProxy(m_bar);
        connect(m_bar, &QTabBar::currentChanged, [this](int) {
            if (m_programmatic)
                return;
            // Looked up at each change, since the constructor runs before Create attaches the
            // widget to a handle.
            HWND h = AfxHandleOf(this);
            NMHDR hdr{};
            AfxNotifyParent(h, TCN_SELCHANGING, &hdr);
            // The parent's handler can run any code, so the handle is checked again before it is
            // used a second time.
            if (AfxRecord(h))
                AfxNotifyParent(h, TCN_SELCHANGE, &hdr);
        });
    }
    QTabBar* Bar() const { return m_bar; }
    // Borrowed, not deleted here: the list has to outlive its use by later insertions.
    CImageList* images = nullptr;
    bool m_programmatic = false;
    QRect DisplayArea() const {
        int top = m_bar->sizeHint().height();
        // With a bar 24 high, a height of 200 leaves 176 rows; a height of 10 leaves 0, not a
        // negative number.
        return QRect(0, top, width(), std::max(0, height() - top));
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height()); }
    void paintEvent(QPaintEvent* pEvent) override {
        QPainter p(this);
        QStyleOptionTabWidgetFrame opt;
        opt.initFrom(this);
        opt.rect = DisplayArea();
        // The frame is drawn in bands of a few rows: the raster engine hands a fill of many spans (one per
        // row of a long edge) to a pool of threads, which it would start for this frame alone.
        const QRect dirty = pEvent->rect() & opt.rect;
        for (int top = dirty.top(); top <= dirty.bottom(); top += kPaintBand) {
            // Dirty rows 24 to 83 give bands at 24, 48 and 72, the last cut to 12 rows. The option
            // keeps the full rectangle, so the bands join into one frame.
            p.setClipRect(QRect(dirty.left(), top, dirty.width(), std::min(kPaintBand, dirty.bottom() + 1 - top)));
            style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
        }
    }

private:
    static constexpr int kPaintBand = 24;
    QTabBar* m_bar;
};

namespace {
AfxTabWidget* TabOf(const CWnd* w) {
    // The class has no Q_OBJECT macro, which qobject_cast needs.
    return dynamic_cast<AfxTabWidget*>(w->GetWidget());
}
// A plain flag, not a count: a second guard on the same tab control would end the silence early
// when it goes. It needs a non-null tab.
struct Programmatic {
    AfxTabWidget* t;
    explicit Programmatic(AfxTabWidget* tab) : t(tab) { t->m_programmatic = true; }
    ~Programmatic() { t->m_programmatic = false; }
};
} // namespace

QWidget* AfxCreateTabWidget(QWidget* parent, DWORD) {
    return new AfxTabWidget(parent);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    QWidget* w = AfxCreateTabWidget(AfxChildContainer(pParentWnd), dwStyle);
    AttachNewWidget(w, pParentWnd, nID, "SysTabControl32", dwStyle);
    MoveWindow(&rect, FALSE);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* pItem) {
    AfxTabWidget* t = TabOf(this);
    if (!t || !pItem)
        return -1;
    // Qt makes the first tab inserted the current one, which would notify the parent.
    Programmatic guard(t);
    QTabBar* bar = t->Bar();
    int at = nItem < 0 || nItem > bar->count() ? bar->count() : nItem;
    QString text = (pItem->mask & TCIF_TEXT) ? AfxQ(pItem->pszText) : QString();
    at = bar->insertTab(at, text);
    int image = (pItem->mask & TCIF_IMAGE) ? pItem->iImage : -1;
    // Image first, parameter second: GetItem and SetImageList read them by position. The image
    // index is kept even with no image list set, so a list set later can still supply the icon.
    bar->setTabData(
        at, QVariant::fromValue(QList<qlonglong>{image, qlonglong((pItem->mask & TCIF_PARAM) ? pItem->lParam : 0)}));
    if (t->images && image >= 0)
        bar->setTabIcon(at, t->images->Icon(image));
    return at;
}

LONG CTabCtrl::InsertItem(int nItem, const char* lpszItem) {
    // The cast is harmless to the text, as InsertItem only reads it.
    TCITEM item{TCIF_TEXT, const_cast<char*>(lpszItem), 0, -1, 0};
    return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, const char* lpszItem, int nImage) {
    TCITEM item{TCIF_TEXT | TCIF_IMAGE, const_cast<char*>(lpszItem), 0, nImage, 0};
    return InsertItem(nItem, &item);
}

int CTabCtrl::GetItemCount() const {
    AfxTabWidget* t = TabOf(this);
    return t ? t->Bar()->count() : 0;
}

int CTabCtrl::GetCurSel() const {
    AfxTabWidget* t = TabOf(this);
    return t ? t->Bar()->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int nItem) {
    AfxTabWidget* t = TabOf(this);
    if (!t || nItem < 0 || nItem >= t->Bar()->count())
        return -1;
    Programmatic guard(t);
    // Read before the switch, because the previous index is the result. An index out of range
    // changes nothing and returns -1.
    int old = t->Bar()->currentIndex();
    t->Bar()->setCurrentIndex(nItem);
    return old;
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* pItem) const {
    AfxTabWidget* t = TabOf(this);
    if (!t || !pItem || nItem < 0 || nItem >= t->Bar()->count())
        return FALSE;
    QList<qlonglong> data = t->Bar()->tabData(nItem).value<QList<qlonglong>>();
    if ((pItem->mask & TCIF_IMAGE) && data.size() > 0)
        pItem->iImage = int(data[0]);
    if ((pItem->mask & TCIF_PARAM) && data.size() > 1)
        pItem->lParam = LPARAM(data[1]);
    if ((pItem->mask & TCIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        CString s = AfxC(t->Bar()->tabText(nItem));
        // One byte is held back for the closing zero: a buffer of 16 allows 15 bytes of text.
        const int n = int(Utf8CutLength(s.str(), size_t(pItem->cchTextMax - 1)));
        std::copy(s.GetString(), s.GetString() + n, pItem->pszText);
        pItem->pszText[n] = 0;
    }
    return TRUE;
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
    AfxTabWidget* t = TabOf(this);
    if (!t)
        return nullptr;
    CImageList* old = t->images;
    t->images = pImageList;
    int cx = 16, cy = 16;
    if (pImageList)
        pImageList->GetImageSize(&cx, &cy);
    t->Bar()->setIconSize(QSize(cx, cy));
    // Tabs may be older than the list, so their icons are made again from the stored indexes; a
    // null list removes them.
    for (int i = 0; i < t->Bar()->count(); ++i) {
        QList<qlonglong> data = t->Bar()->tabData(i).value<QList<qlonglong>>();
        int image = data.isEmpty() ? -1 : int(data[0]);
        t->Bar()->setTabIcon(i, pImageList && image >= 0 ? pImageList->Icon(image) : QIcon());
    }
    return old;
}
