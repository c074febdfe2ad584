/*
 * Hands out cursor handles and shows the chosen cursor through Qt's override cursor. Cursors are
 * kept in one growing table, and a handle is a position in it counted from 1. Standard and
 * resource cursors are each remembered by what they were loaded from, so a repeated request gets
 * the same handle. SetCursor keeps at most one override of its own, while each CWaitCursor puts a
 * further one on Qt's stack for its lifetime.
 */
#include "cursors.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <map>
#include <tuple>
#include <vector>

#include "resource_templates.h"
#include "session_end.h"

namespace {
std::vector<QCursor>& Cursors() {
    static std::vector<QCursor> s_cursors;
    return s_cursors;
}
// The size after adding is the handle: the first cursor gets 1, which leaves null free to mean "no
// cursor". Adding may move the table, so a pointer from Get must not be kept across it.
HCURSOR Add(const QCursor& c) {
    Cursors().push_back(c);
    return reinterpret_cast<HCURSOR>(uintptr_t(Cursors().size()));
}
const QCursor* Get(HCURSOR h) {
    size_t i = reinterpret_cast<uintptr_t>(h);
    return i >= 1 && i <= Cursors().size() ? &Cursors()[i - 1] : nullptr;
}
HCURSOR s_hCurrent = nullptr;
bool s_overriding = false;

Qt::CursorShape ShapeOf(UINT id) {
    switch (id) {
    case IDC_IBEAM:
        return Qt::IBeamCursor;
    case IDC_WAIT:
        return Qt::WaitCursor;
    case IDC_CROSS:
        return Qt::CrossCursor;
    case IDC_SIZEALL:
        return Qt::SizeAllCursor;
    case IDC_NO:
        return Qt::ForbiddenCursor;
    case IDC_HAND:
        return Qt::PointingHandCursor;
    case IDC_HELP:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

HCURSOR LoadStandardCursorHandle(UINT nIDCursor) {
    static std::map<UINT, HCURSOR> s_standard;
    auto it = s_standard.find(nIDCursor);
    if (it != s_standard.end())
        return it->second;
    return s_standard[nIDCursor] = Add(QCursor(ShapeOf(nIDCursor)));
}

HCURSOR LoadCursorResourceHandle(UINT nIDResource, UINT nLargeID) {
    static std::map<std::tuple<HINSTANCE, UINT, UINT>, HCURSOR> s_loaded;
    HINSTANCE hRes = AfxGetResourceHandle();
    // Above this ratio the large drawing's ID becomes part of the key, otherwise 0 does. The two
    // forms are thus remembered apart when the pixel ratio changes. The large drawing is used only
    // at exactly twice the size, such as 64x64 for 32x32.
    const bool scaled = nLargeID && qGuiApp && qGuiApp->devicePixelRatio() >= 1.5;
    auto key = std::make_tuple(hRes, nIDResource, scaled ? nLargeID : 0u);
    auto it = s_loaded.find(key);
    if (it != s_loaded.end())
        return it->second;
    ImageResource res;
    QImage image;
    if (!LoadCursorResource(hRes, nIDResource, res) || !image.loadFromData(res.png, int(res.pngSize), "PNG"))
        return nullptr;
    QPixmap pixmap = QPixmap::fromImage(image);
    ImageResource large;
    QImage largeImage;
    if (scaled && LoadCursorResource(hRes, nLargeID, large) &&
        largeImage.loadFromData(large.png, int(large.pngSize), "PNG") && largeImage.size() == 2 * image.size()) {
        // The same cursor in units, each unit two pixels; the hot spot stays where the small drawing has it.
        pixmap = QPixmap::fromImage(largeImage);
        pixmap.setDevicePixelRatio(2.0);
    }
    return s_loaded[key] = Add(QCursor(pixmap, res.hotspotX, res.hotspotY));
}

HCURSOR GetCursor() {
    return s_hCurrent ? s_hCurrent : LoadStandardCursorHandle(IDC_ARROW);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    // With no cursor set this also loads the arrow. The comparison below then adds nothing to the
    // table while c points into it.
    HCURSOR previous = GetCursor();
    const QCursor* c = Get(hCursor);
    if (!c || hCursor == LoadStandardCursorHandle(IDC_ARROW)) {
        if (s_overriding)
            QApplication::restoreOverrideCursor();
        s_overriding = false;
        s_hCurrent = nullptr;
        return previous;
    }
    // Changing the existing override in place keeps a single entry, so one restore is enough to
    // remove it.
    if (s_overriding)
        QApplication::changeOverrideCursor(*c);
    else
        QApplication::setOverrideCursor(*c);
    s_overriding = true;
    s_hCurrent = hCursor;
    return previous;
}

namespace {
// Made as the program is loaded, before main().
const std::chrono::steady_clock::time_point s_processStart = std::chrono::steady_clock::now();
int s_nWaits = 0;
std::chrono::steady_clock::time_point s_waitingSince;
} // namespace

// Gives the earliest start of the present wait. With no wait it returns the current time, a wait
// of zero length.
std::chrono::steady_clock::time_point AfxWaitingSince() {
    const auto now = std::chrono::steady_clock::now();
    auto since = s_nWaits > 0 ? s_waitingSince : now;
    if (AfxIsStarting() && s_processStart < since)
        since = s_processStart;
    return since;
}

CWaitCursor::CWaitCursor() {
    // Only the outermost wait sets the time; nested ones leave it, so it covers the whole wait.
    if (s_nWaits++ == 0)
        s_waitingSince = std::chrono::steady_clock::now();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
void CWaitCursor::Restore() {
    // Replaces the top override without adding one, so the destructor's single restore still
    // balances the constructor.
    QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}
CWaitCursor::~CWaitCursor() {
    --s_nWaits;
    QApplication::restoreOverrideCursor();
}
