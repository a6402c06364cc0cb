/*
 * Implements CTabCtrl on top of a QTabBar. TabNative owns the window side: it builds the bar in
 * MakeWidget, filters messages in DefProc and keeps each tab's lParam. The CTabCtrl methods find
 * it through m_hWnd and return a failure or empty value when there is none. A change of tab
 * reaches the parent through the bar's currentChanged signal, unless a Quiet scope marks the
 * change as the program's own.
 */
#include "platform/win/qt/TabCtrl.h"

#include <QPainter>
#include <QTabBar>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

// The tab bar of a tab control: while it holds the keyboard its current tab shows the keyboard's
// mark, a dotted rectangle inside the tab as the desktop draws it, and the arrow keys move it.
class TabBar : public ControlWidget<QTabBar> {
 public:
  using ControlWidget<QTabBar>::ControlWidget;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ControlWidget<QTabBar>::paintEvent(e);
    // The test uses the emulated keyboard focus, not Qt's; an empty bar has current index -1 and
    // so no mark.
    if (!native_ || ::GetFocus() != native_->hwnd || currentIndex() < 0) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    p.setPen(pen);
    // A one-pixel outline covers one pixel more than the rectangle's width, so 4 on the far sides
    // matches 3 on the near ones: a tab 60 wide from x = 0 is outlined from 3 to 56, three pixels
    // clear at either end.
    p.drawRect(tabRect(currentIndex()).adjusted(3, 3, -4, -4));
  }
  void focusInEvent(QFocusEvent* e) override {
    ControlWidget<QTabBar>::focusInEvent(e);
    // The mark depends on the focus, so a focus change must repaint or the old state stays
    // visible.
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    ControlWidget<QTabBar>::focusOutEvent(e);
    update();
  }
};

class TabNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CTabCtrl; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    bar_ = new TabBar(this, parentWidget);
    bar_->setExpanding(false);
    bar_->setDrawBase(true);
    // With guard as the context object, Qt drops the connection when guard is destroyed, so the
    // lambda can't run on a dead `this`.
    QObject::connect(bar_, &QTabBar::currentChanged, &guard, [this](int) {
      if (!quiet_) {
        NMHDR hdr;
        NotifyParent(&hdr, TCN_SELCHANGE);
      }
    });
    return bar_;
  }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && bar_) bar_->setFont(f->Font());
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_LBUTTONDOWN && bar_) {
      // The parent may keep the current tab (TCN_SELCHANGING answers non-zero).
      int at = bar_->tabAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      // A press beside the tabs gives -1, and one on the current tab changes nothing; neither asks
      // the parent.
      if (at >= 0 && at != bar_->currentIndex()) {
        NMHDR hdr;
        if (NotifyParent(&hdr, TCN_SELCHANGING)) return 0;
      }
    }
    // Keeps dialog navigation from taking the arrow keys.
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
    return NativeWindow::DefProc(msg, wParam, lParam);
  }

  // Mutes TCN_SELCHANGE for a scope. Scopes must not nest: the inner one's end clears the flag for
  // the outer one too.
  struct Quiet {
    TabNative* n;
    explicit Quiet(TabNative* t) : n(t) { n->quiet_ = true; }
    ~Quiet() { n->quiet_ = false; }
  };

  QTabBar* bar_ = nullptr;
  bool quiet_ = false;
  // Entry i is the lParam of tab i, so every insertion or removal must change the bar and this
  // vector together.
  std::vector<LPARAM> params_;
};

TabNative* T(HWND h) { return NativeAs<TabNative>(h); }

}  // namespace

NativeWindow* MakeTabNative() { return new TabNative; }

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysTabControl32", nullptr, style, rect, parent, id);
}

int CTabCtrl::InsertItem(int item, const WCHAR* text) {
  TCITEMW tab;
  tab.mask = TCIF_TEXT;
  tab.pszText = const_cast<WCHAR*>(text);
  return InsertItem(item, &tab);
}

int CTabCtrl::InsertItem(int item, const TCITEMW* tab) {
  TabNative* n = T(m_hWnd);
  if (!n || !tab || item < 0) return -1;
  // QTabBar selects the first tab put into an empty bar, which would otherwise notify the parent.
  TabNative::Quiet q(n);
  // An index past the end appends: 9 with three tabs becomes 3.
  item = std::min(item, n->bar_->count());
  int at = n->bar_->insertTab(item, (tab->mask & TCIF_TEXT) ? ToQString(tab->pszText) : QString());
  n->params_.insert(n->params_.begin() + at, (tab->mask & TCIF_PARAM) ? tab->lParam : 0);
  return at;
}

BOOL CTabCtrl::GetItem(int item, TCITEMW* tab) const {
  TabNative* n = T(m_hWnd);
  if (!n || !tab || item < 0 || item >= n->bar_->count()) return FALSE;
  if ((tab->mask & TCIF_TEXT) && tab->pszText && tab->cchTextMax > 0) {
    CString s = FromQString(n->bar_->tabText(item));
    // One place is kept for the terminator: cchTextMax 5 turns "Volume" into "Volu".
    int len = std::min(tab->cchTextMax - 1, s.GetLength());
    std::copy(s.GetString(), s.GetString() + len, tab->pszText);
    tab->pszText[len] = 0;
  }
  if (tab->mask & TCIF_PARAM) tab->lParam = n->params_[std::size_t(item)];
  return TRUE;
}

BOOL CTabCtrl::SetItem(int item, const TCITEMW* tab) {
  TabNative* n = T(m_hWnd);
  if (!n || !tab || item < 0 || item >= n->bar_->count()) return FALSE;
  if (tab->mask & TCIF_TEXT) n->bar_->setTabText(item, ToQString(tab->pszText));
  if (tab->mask & TCIF_PARAM) n->params_[std::size_t(item)] = tab->lParam;
  return TRUE;
}

BOOL CTabCtrl::DeleteItem(int item) {
  TabNative* n = T(m_hWnd);
  if (!n || item < 0 || item >= n->bar_->count()) return FALSE;
  // Removing the current tab makes Qt select another and emit currentChanged.
  TabNative::Quiet q(n);
  n->bar_->removeTab(item);
  n->params_.erase(n->params_.begin() + item);
  return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
  TabNative* n = T(m_hWnd);
  if (!n) return FALSE;
  TabNative::Quiet q(n);
  while (n->bar_->count()) n->bar_->removeTab(0);
  n->params_.clear();
  return TRUE;
}

int CTabCtrl::GetItemCount() const {
  TabNative* n = T(m_hWnd);
  return n ? n->bar_->count() : 0;
}

int CTabCtrl::GetCurSel() const {
  TabNative* n = T(m_hWnd);
  return n ? n->bar_->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int item) {
  TabNative* n = T(m_hWnd);
  if (!n || item < 0 || item >= n->bar_->count()) return -1;
  TabNative::Quiet q(n);
  // This is -1 if nothing was selected, the same value as for an error.
  int old = n->bar_->currentIndex();
  n->bar_->setCurrentIndex(item);
  return old;
}

BOOL CTabCtrl::GetItemRect(int item, RECT* rc) const {
  TabNative* n = T(m_hWnd);
  if (!n || !rc || item < 0 || item >= n->bar_->count()) return FALSE;
  *rc = ToRect(n->bar_->tabRect(item));
  return TRUE;
}

CSize CTabCtrl::SetItemSize(CSize size) {
  TabNative* n = T(m_hWnd);
  if (!n) return CSize();
  // The sheet applies to all tabs and replaces the one set by an earlier call.
  n->bar_->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; height: %2px; }").arg(size.cx).arg(size.cy));
  return size;
}

int CTabCtrl::HitTest(CPoint pt) const {
  TabNative* n = T(m_hWnd);
  return n ? n->bar_->tabAt(QPoint(pt.x, pt.y)) : -1;
}
