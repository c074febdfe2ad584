#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "afx_bridge.h"
#include "cframewnd.h"
#include "menu_model.h"

namespace {
// Separators and submenu entries are not given this property, so their id reads back as 0.
const char kCommandId[] = "afxCommandId";
const char kMenuText[] = "afxMenuText"; // the item's text as the menu resource gives it

PopupMenuHook& Hook() {
    // A function's static is made at the first call, so the hook can be set even while other
    // globals are still being initialised.
    static PopupMenuHook s_hook;
    return s_hook;
}

void FillFromTemplate(AfxMenu& out, const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& t : items) {
        AfxMenuItem it;
        it.id = t.id;
        it.text = AfxQ(t.text.c_str());
        it.popup = t.popup;
        it.separator = t.separator;
        it.grayed = t.grayed;
        it.checked = t.checked;
        if (t.popup) {
            // Each pop-up item owns its submenu, so deleting the top menu frees the whole tree.
            it.sub = std::make_unique<AfxMenu>();
            FillFromTemplate(*it.sub, t.items);
        }
        out.items.push_back(std::move(it));
    }
}

// "&Copy\tCtrl+C": the item is named "&Copy" and its shortcut is its key binding, which Qt shows after the
// name as it would the text after the tab. The shortcut acts only inside the open menu (a widget shortcut of
// the menu), so the keys stay with the frames' accelerator tables. "Ctrl+F4, Ctrl+W" names two keys that do
// the same: the item shows both and either acts in the open menu. A shortcut text Qt cannot read stays part
// of the text.
QKeySequence ReadOneShortcut(const QString& text) {
    QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        keys = QKeySequence::fromString(text, QKeySequence::NativeText);
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown)
        return QKeySequence();
    return keys;
}

void SetItemText(QAction* a, const QString& text) {
    a->setProperty(kMenuText, text);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    QList<QKeySequence> keys;
    if (tab >= 0) {
        for (const QString& part : text.mid(tab + 1).split(QLatin1Char(','))) {
            const QKeySequence one = ReadOneShortcut(part.trimmed());
            if (one.isEmpty()) {
                keys.clear();
                break;
            }
            keys.append(one);
        }
    }
    if (keys.isEmpty()) {
        a->setText(text);
        a->setShortcut(QKeySequence());
        return;
    }
    QString name = text.left(tab);
    if (keys.size() > 1) {
        // A menu shows only an action's first shortcut, unless its text carries the column itself.
        QStringList shown;
        for (const QKeySequence& k : keys)
            shown.append(k.toString(QKeySequence::NativeText));
        name += QLatin1Char('\t') + shown.join(QLatin1String(", "));
    }
    a->setText(name);
    a->setShortcutContext(Qt::WidgetShortcut);
    a->setShortcuts(keys);
}

// The state a menu's update handler gives an action.
class MenuCmdUI : public CCmdUI {
public:
    explicit MenuCmdUI(QAction* a) : m_action(a) {}
    void Enable(BOOL bOn) override {
        m_action->setEnabled(bOn != FALSE);
        m_bEnableChanged = TRUE;
    }
    // An update handler's text replaces the resource's ("&Undo Move carol to Warehouse\tCtrl+Z").
    void SetText(const char* lpszText) override { SetItemText(m_action, AfxQ(lpszText ? lpszText : "")); }

private:
    QAction* m_action;
};
} // namespace

std::unique_ptr<AfxMenu> AfxMenuFromTemplate(const MenuTemplate& mt) {
    auto m = std::make_unique<AfxMenu>();
    FillFromTemplate(*m, mt.items);
    return m;
}

std::unique_ptr<AfxMenu> AfxLoadMenu(UINT nIDResource) {
    MenuTemplate mt;
    if (!LoadMenuTemplate(AfxGetResourceHandle(), nIDResource, mt))
        return nullptr;
    return AfxMenuFromTemplate(mt);
}

UINT AfxActionCommand(const QAction* action) {
    // A null action and one without the property both give 0, which callers take to mean "no
    // command".
    return action ? action->property(kCommandId).toUInt() : 0;
}

// Submenus are built by recursion with this menu as their parent, so deleting the top QMenu
// deletes them all. onShow may be empty, but onCommand is called without a check and must hold a
// function. Both are copied into the connections, so anything they capture by reference must
// outlive the menu's use.
QMenu* AfxBuildQMenu(const AfxMenu& menu, const QString& title, QWidget* parent,
                     const std::function<void(UINT)>& onCommand, const std::function<void(QMenu*)>& onShow) {
    auto* q = new QMenu(title, parent);
    for (const AfxMenuItem& it : menu.items) {
        if (it.separator) {
            q->addSeparator();
        } else if (it.popup && it.sub) {
            q->addMenu(AfxBuildQMenu(*it.sub, it.text, q, onCommand, onShow));
        } else {
            QAction* a = q->addAction(QString());
            SetItemText(a, it.text);
            a->setProperty(kCommandId, it.id);
            a->setEnabled(!it.grayed);
            if (it.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            UINT id = it.id;
            QObject::connect(a, &QAction::triggered, [onCommand, id]() { onCommand(id); });
        }
    }
    if (onShow)
        QObject::connect(q, &QMenu::aboutToShow, [q, onShow]() { onShow(q); });
    return q;
}

void AfxConnectMenuPrompts(QMenu* menu, HWND hFrame) {
    // The connections keep the frame's handle, not its pointer, and look it up at each event. If
    // the lookup gives no CFrameWnd, the prompt is skipped.
    auto frame = [hFrame]() { return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hFrame)); };
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            AfxConnectMenuPrompts(sub, hFrame);
            continue;
        }
        QObject::connect(a, &QAction::hovered, [frame, a]() {
            CFrameWnd* f = frame();
            if (UINT id = AfxActionCommand(a); f && id)
                f->ShowCommandPrompt(id);
        });
    }
    // Submenus get their own connection through the recursion above, so closing one also ends the
    // prompt.
    QObject::connect(menu, &QMenu::aboutToHide, [frame]() {
        if (CFrameWnd* f = frame())
            f->EndCommandPrompt();
    });
}

void AfxUpdateMenuCommands(QMenu* menu, CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
    for (QAction* a : menu->actions()) {
        UINT id = AfxActionCommand(a);
        // Only this menu's own commands are updated; the entries of a submenu need a call with
        // that submenu.
        if (!id || a->menu())
            continue;
        MenuCmdUI ui(a);
        ui.m_nID = id;
        ui.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

// ---- CMenu ----------------------------------------------------------------------------------------------

CMenu::~CMenu() {
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    // The old menu goes before the new one is loaded, so a failed load leaves this object without
    // a menu.
    DestroyMenu();
    std::unique_ptr<AfxMenu> m = AfxLoadMenu(nIDResource);
    if (!m)
        return FALSE;
    m_hMenu = AfxMenuHandle(m.release());
    m_bOwned = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    // A borrowed handle is only forgotten here; its tree stays with its owner.
    if (m_bOwned)
        delete AfxMenuOf(m_hMenu);
    m_hMenu = nullptr;
    m_bOwned = false;
    return TRUE;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    AfxMenu* m = AfxMenuOf(hMenu);
    if (!m)
        return nullptr;
    // The wrapper is made once and kept inside the menu it wraps. Repeated calls return the same
    // pointer, which the caller must not delete and which is valid only as long as the menu.
    if (!m->wrapper) {
        m->wrapper = std::make_unique<CMenu>();
        m->wrapper->m_hMenu = hMenu;
    }
    return m->wrapper.get();
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    AfxMenu* m = AfxMenuOf(m_hMenu);
    if (!m || nPos < 0 || nPos >= int(m->items.size()))
        return nullptr;
    AfxMenuItem& it = m->items[size_t(nPos)];
    return it.popup && it.sub ? FromHandle(AfxMenuHandle(it.sub.get())) : nullptr;
}

// The previous hook is handed back so that a caller can restore it afterwards.
PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook) {
    PopupMenuHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd) {
    AfxMenu* m = AfxMenuOf(m_hMenu);
    if (!m || !pWnd)
        return FALSE;
    // A pop-up takes the mouse: whoever had captured it loses the capture.
    if (GetCapture())
        ReleaseCapture();
    // The menu's callback writes to this local by reference, which holds because the menu is
    // deleted before this function returns.
    UINT chosen = 0;
    // Without a parent widget the pop-up belongs to the application, where screen readers look for it.
    QMenu* q = AfxBuildQMenu(
        *m, QString(), nullptr, [&chosen](UINT id) { chosen = id; }, nullptr);
    // This must come before the hook or exec, since both depend on the enabled state it sets.
    AfxUpdateMenuCommands(q, pWnd, TRUE);
    CFrameWnd* pFrame = pWnd->GetTopLevelFrame();
    if (pFrame)
        AfxConnectMenuPrompts(q, pFrame->m_hWnd);
    // With a hook set, no menu appears: the hook receives the position and the top-level commands
    // and returns the id to choose, or 0 for none. Separators and submenu entries are left out
    // because their id is 0.
    if (Hook()) {
        PopupMenuShown shown;
        shown.point = POINT{x, y};
        for (QAction* a : q->actions())
            if (UINT id = AfxActionCommand(a))
                shown.items.push_back({id, AfxC(a->property(kMenuText).toString()).str(), a->isEnabled()});
        chosen = Hook()(shown);
        // A disabled item cannot be chosen.
        for (QAction* a : q->actions())
            if (AfxActionCommand(a) == chosen && !a->isEnabled())
                chosen = 0;
    } else {
        q->exec(QPoint(x, y));
    }
    delete q;
    // With TPM_RETURNCMD the result is the chosen id, so 0 means nothing was chosen; without it,
    // TRUE only says the menu was tracked.
    if (nFlags & TPM_RETURNCMD)
        return BOOL(chosen);
    // The menu ran its own event loop, during which the window may have been destroyed, hence the
    // check. Posting lets the command run after this call has returned.
    if (chosen && IsWindow(pWnd->m_hWnd))
        pWnd->PostMessage(WM_COMMAND, chosen, 0);
    return TRUE;
}
