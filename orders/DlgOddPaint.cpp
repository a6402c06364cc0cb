// The new-order dialog's face: the four painted views (market or pending, input or result) with
// their rows and live values, the controls each state shows, the section toggle, the action
// buttons by state, data notifications and the pointer (zones, spin repeat, close box, tabs).
#include <cmath>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinResources.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "orders/DlgOdd.h"
#include "platform/win/CrtNumbers.h"
#include "orders/OrderDialogServices.h"
#include "orders/SubmitProgress.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "shell/app/CorvaneApp.h"
#include "trading/InterfaceSymbol.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeStart.h"

namespace {

CTradeData& DlgOddPaintStore() { return *CTradeData::GetInstance(); }
CString DlgOddPaintText(UINT id) { return TradeText(id); }
CColorManager& Colors() { return *CColorManager::GetInstance(); }
BOOL DlgOddPaintRedUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0; }

// Values within 0.0001 of zero take the neutral colour, so binary noise around zero does not show
// as a gain or a loss.
COLORREF OddSignColour(double v) {
  if (v > 0.0001) return Colors().GetRiseColor(DlgOddPaintRedUp());
  if (v < -0.0001) return Colors().GetFallColor(DlgOddPaintRedUp());
  return Colors().GetColor(174);
}

// GetWindowRect answers in screen coordinates, while painting and hit tests use the dialog's
// client area. Rows drawn beside a control therefore follow wherever that control has been placed.
CRect WindowRectIn(const CWnd& parent, const CWnd& child) {
  CRect rc;
  child.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  return rc;
}

}  // namespace

// ---------------------------------------------------------------- live values

void CDlgOdd::UpdateMarketRangeText() {
  // Emptied before the checks, so an unknown product or a refused band leaves no outdated range on
  // view.
  m_strRangeText.Empty();
  const ProductEntry* product = DlgOddPaintStore().FindProduct(m_strSymbol);
  if (!product || !product->symbol) return;
  const VRM2_DATA_SYMBOL& s = *product->symbol;
  // The range of the band the order would carry; none while the typed band would be refused.
  const int points = TypedMarketBand(MarketBandLimit(s), nullptr);
  if (points == 0) return;
  // The band counts units of the last price digit. Example: 30 points at 5 digits is 0.00030, so a
  // market price of 1.10000 shows (1.09970 - 1.10030).
  const double d = points * std::pow(10.0, -s.Digits);
  const double p = MarketPrice();
  m_strRangeText = FormatString(u"(%s - %s)", CRivenalWnd::FormatPrice(p - d, s.Digits), CRivenalWnd::FormatPrice(p + d, s.Digits));
}

// The estimate of one side at the order price p: the exit price from the edit (a price, or a
// distance in points), the gain at the digits times lots and contract, in the account currency.
static void EstimateSide(CDlgOdd& d, bool on, const CTradeEdit2& edit, bool stopLoss, bool buy, double p, double* value,
                         CString* text) {
  *value = 0;
  *text = u"---";
  CString raw;
  edit.GetWindowText(raw);
  // A side that is off, empty or still at its placeholder keeps the dashes and a zero value, which
  // is then drawn in the neutral colour.
  if (!on || raw.IsEmpty() || raw == d.m_strNotSet) return;
  const double v = _wtof(raw);
  // A typed zero means no stop. Without this test it would be taken as an exit at price zero and
  // shown as a huge result.
  if (std::fabs(v) < 0.001) return;
  double e = v;
  if (d.m_bPointsMode) {
    // True for a buy's stop-loss and a sell's take-profit, the exits below the order price.
    // Example: a buy at 1.1000 with a 50 point stop-loss of 0.0001 each exits at 1.0950.
    const bool below = stopLoss == buy;
    e = below ? p - v * d.m_dPointSize : p + v * d.m_dPointSize;
  }
  CString lotsText;
  d.m_editLots.GetWindowText(lotsText);
  // The operands swap with the direction, so a sell gains when its exit lies below the order
  // price.
  const double gain = buy ? PriceDifference(d.m_nDigits, e, p) : PriceDifference(d.m_nDigits, p, e);
  // Example: a difference of -0.0050 on 2 lots with a contract of 100000 gives -1000. CalcProfit
  // then receives the amount by pointer, and the value it leaves there is stored and shown.
  double amount = gain * _wtof(lotsText) * double(d.m_nContract);
  DlgOddPaintStore().CalcProfit(&amount, buy, e, d.m_strSymbol, 0);
  *value = amount;
  *text = FormatString(u"%.2f", amount);
}

// Market estimates start from the current market price and m_bBuy, and are stored apart from the
// pending ones; DrawProfitEstimateRow picks the set for its view.
void CDlgOdd::UpdateProfitEstimates() {
  const double p = MarketPrice();
  EstimateSide(*this, m_bStopLoss, m_editStopLoss, true, m_bBuy, p, &m_dStopLossEstimate, &m_strStopLossEstimate);
  EstimateSide(*this, m_bTakeProfit, m_editTakeProfit, false, m_bBuy, p, &m_dTakeProfitEstimate, &m_strTakeProfitEstimate);
}

// Takes the direction from the pending kind instead of m_bBuy, and the order price from the price
// edit. In market mode that edit holds a range, so the results have meaning in the pending view
// alone.
void CDlgOdd::UpdatePendingProfitTexts() {
  const double p = EditValue(m_editPrice);
  const bool buy = m_nPendingKind == 0 || m_nPendingKind == 2;
  EstimateSide(*this, m_bStopLoss, m_editStopLoss, true, buy, p, &m_dPendingStopLossProfit, &m_strPendingStopLossProfit);
  EstimateSide(*this, m_bTakeProfit, m_editTakeProfit, false, buy, p, &m_dPendingTakeProfitProfit,
               &m_strPendingTakeProfitProfit);
}

// ---------------------------------------------------------------- buttons and controls by state

void CDlgOdd::SetButtonLabels(const CString& first, const CString& second) {
  m_btnConfirm.SetWindowText(first);
  // Reset on each call, so the mark from an earlier result cannot outlast a change of labels.
  m_bDepositButton = FALSE;
  CString label = second;
  const bool real = !CConfig::GetInstance()->IsDemo();
  // On a non-demo account, result code 39 replaces the caller's second label and sets
  // m_bDepositButton, which records that the button has this other role.
  if (m_nSubmitState == 2 && m_nResultCode == 39 && real) {
    label = DlgOddPaintText(7072);
    m_bDepositButton = TRUE;
  }
  m_btnSecond.SetWindowText(label);
  m_btnConfirm.Invalidate(FALSE);
  m_btnSecond.Invalidate(FALSE);
}

// Chooses between the confirm and second button pair, the single progress button and, for a guest,
// the login button. State 0 is the form, 1 the submission, and any other value the result.
void CDlgOdd::UpdateActionButtons() {
  if (!m_hWnd) return;
  bool buttons = true, progress = false, progressEnabled = false;
  bool presetsHidden = false;
  CString progressText = SubmitProgressText(0);
  if (m_nSubmitState == 0) {
    SetButtonLabels(DlgOddPaintText(23711), DlgOddPaintText(23714));
  } else if (m_nSubmitState == 1) {
    // During submission the pair gives way to a disabled progress button, so the order cannot be
    // confirmed again from here.
    buttons = false;
    progress = true;
    progressText = SubmitProgressText(0);
  } else {
    presetsHidden = true;
    if (m_bSucceeded) {
      if (m_bModify) SetButtonLabels(DlgOddPaintText(61548), DlgOddPaintText(61539));
      else if (m_bPending) SetButtonLabels(DlgOddPaintText(61542), DlgOddPaintText(61545));
      else SetButtonLabels(DlgOddPaintText(61542), DlgOddPaintText(61533));
    } else if (m_nResultCode == -2) {
      // After a time-out the progress button comes back enabled under the confirm label and stands
      // in for the pair. The pair's labels are still set, which also clears the mark of the
      // replaced second button.
      SetButtonLabels(DlgOddPaintText(23711), DlgOddPaintText(61539));
      buttons = false;
      progress = true;
      progressEnabled = true;
      progressText = DlgOddPaintText(23711);
    } else {
      SetButtonLabels(LanguageText(u"返回", u"返回", u"Back"), DlgOddPaintText(61539));
    }
  }
  const bool guest = IsGuest();
  // On the form Return and Escape carry out its actions and Tab walks the choices that decide what
  // is sent; the result page's choices are the keys' only way on, so Tab reaches both there.
  const DWORD resultStop = m_nSubmitState == 2 ? WS_TABSTOP : 0;
  // ModifyStyle takes the bits to remove, then those to add. On the result page it removes nothing
  // and adds WS_TABSTOP; in the other states it removes WS_TABSTOP and adds nothing.
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnSecond}) b->ModifyStyle(WS_TABSTOP & ~resultStop, resultStop);
  // The guest test overrides every state: the pair and the progress button are hidden and login is
  // the one action left.
  m_btnConfirm.ShowWindow(buttons && !guest ? SW_SHOW : SW_HIDE);
  m_btnSecond.ShowWindow(buttons && !guest ? SW_SHOW : SW_HIDE);
  m_btnProgress.SetWindowText(progressText);
  m_btnProgress.ShowWindow(progress && !guest ? SW_SHOW : SW_HIDE);
  m_btnProgress.EnableButton(progressEnabled);
  m_btnLogin.ShowWindow(guest ? SW_SHOW : SW_HIDE);
  if (presetsHidden)
    for (CPngButtonEx& b : m_btnPresets) b.ShowWindow(SW_HIDE);
  UpdateConfirmButtonImages();
}

// Brings each control in line with the submit state, the order mode and the modify flag. It can be
// called again after any of these changes, since it sets states outright instead of toggling them.
void CDlgOdd::RefreshControls() {
  if (!m_hWnd) return;
  for (CTradeEdit2& e : m_hiddenEdits) e.ShowWindow(SW_HIDE);
  m_comboKind.ShowWindow(SW_HIDE);
  UpdateActionButtons();
  CMySkinRadioButton* radios[6] = {&m_radioSell, &m_radioBuy, &m_radioPending[0], &m_radioPending[1],
                                   &m_radioPending[2], &m_radioPending[3]};
  // The mode tabs belong to the form of a new order; an order being modified cannot switch between
  // market and pending.
  const BOOL tabs = m_nSubmitState == 0 && !m_bModify;
  ShowAndEnable(m_modeTabs, tabs, tabs);
  m_modeTabs.SetPending(m_bPending);
  if (m_nSubmitState == 0) {
    ShowAndEnable(m_btnExpand, TRUE, TRUE);
    // When modifying, the product list is hidden and DrawProductLabel paints the product's name
    // instead.
    ShowAndEnable(m_comboProduct, !m_bModify, !m_bModify);
    m_editLots.ShowWindow(SW_SHOW);
    m_editLots.EnableWindow(!m_bModify);
    m_chkStopLoss.EnableButton(TRUE);
    m_chkTakeProfit.EnableButton(TRUE);
    m_editStopLoss.EnableWindow(m_bStopLoss);
    m_editTakeProfit.EnableWindow(m_bTakeProfit);
    m_editPrice.ShowWindow(SW_SHOW);
    m_editPrice.EnableWindow(TRUE);
    for (int k = 0; k < 4; ++k) {
      ShowAndEnable(m_radioPending[k], m_bPending, !m_bModify);
      // Modifying sets bit 2 of the radio's state. Otherwise everything but the lowest bit is
      // cleared, so that mark does not outlast the modification.
      if (m_bModify) m_radioPending[k].m_nState |= 2;
      else m_radioPending[k].m_nState &= 1;
    }
    m_radioPending[0].SyncKeyGroup();
    ShowAndEnable(m_comboValidity, m_bPending, !m_bModify);
    ShowAndEnable(m_radioSell, !m_bPending, !m_bModify);
    ShowAndEnable(m_radioBuy, !m_bPending, !m_bModify);
    for (int i = 0; i < 5; ++i) {
      // There are five preset buttons, but those beyond the loaded count have no lot size behind
      // them and stay hidden.
      m_btnPresets[i].ShowWindow(i < m_nPresetCount ? SW_SHOW : SW_HIDE);
      m_btnPresets[i].EnableButton(!m_bModify);
    }
    m_chkPoints.EnableButton(m_bStopLoss || m_bTakeProfit);
  } else if (m_nSubmitState == 1) {
    // While submitting, the form stays on view and these inputs are disabled, so the values being
    // sent remain readable but cannot be edited through them.
    ShowAndEnable(m_btnExpand, TRUE, FALSE);
    m_comboProduct.EnableWindow(FALSE);
    for (CMySkinRadioButton* r : radios) r->EnableWindow(FALSE);
    m_editPrice.EnableWindow(FALSE);
    m_editLots.EnableWindow(FALSE);
    m_chkStopLoss.EnableButton(FALSE);
    m_chkTakeProfit.EnableButton(FALSE);
    m_editStopLoss.EnableWindow(FALSE);
    m_editTakeProfit.EnableWindow(FALSE);
    for (CPngButtonEx& b : m_btnPresets) b.EnableButton(FALSE);
  } else {
    // The result page is painted over the form's area, so the form's controls have to be hidden,
    // not just disabled.
    ShowAndEnable(m_btnExpand, FALSE, FALSE);
    ShowAndEnable(m_comboProduct, FALSE, FALSE);
    ShowAndEnable(m_comboValidity, FALSE, FALSE);
    for (CMySkinRadioButton* r : radios) ShowAndEnable(*r, FALSE, FALSE);
    ShowAndEnable(m_editPrice, FALSE, FALSE);
    ShowAndEnable(m_editLots, FALSE, FALSE);
    ShowAndEnable(m_editStopLoss, FALSE, FALSE);
    ShowAndEnable(m_editTakeProfit, FALSE, FALSE);
    ShowAndEnable(m_chkStopLoss, FALSE, FALSE);
    ShowAndEnable(m_chkTakeProfit, FALSE, FALSE);
    for (CPngButtonEx& b : m_btnPresets) b.ShowWindow(SW_HIDE);
  }
  // The stop section: shown in the input and submitting views while it is open; the points box
  // stays hidden with it.
  const bool section = m_bStopsShown && m_nSubmitState != 2;
  // Runs after the state branches because it has the last word on visibility: those branches
  // enable the stop controls, while this decides whether the section is seen.
  for (CWnd* w : {static_cast<CWnd*>(&m_chkStopLoss), static_cast<CWnd*>(&m_chkTakeProfit),
                  static_cast<CWnd*>(&m_editStopLoss), static_cast<CWnd*>(&m_editTakeProfit)})
    w->ShowWindow(section ? SW_SHOW : SW_HIDE);
  // Hidden in each state, whether the section is open or closed.
  m_chkPoints.ShowWindow(SW_HIDE);
  Invalidate(FALSE);
}

// Guests cannot open or close the section. The window is resized first, then the controls are laid
// out, and RefreshControls comes last to show or hide the section by the new flag.
LRESULT CDlgOdd::OnToggleExpand() {
  if (IsGuest()) return 0;
  m_bStopsShown = !m_bStopsShown;
  // SWP_NOMOVE makes the zero position ignored, so just the height changes.
  SetWindowPos(nullptr, 0, 0, kWidth, m_bStopsShown ? kHeightShown : kHeightHidden, SWP_NOMOVE | SWP_NOZORDER);
  const bool white = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  m_btnExpand.m_image.SetImage(m_bStopsShown ? (white ? 692 : 691) : (white ? 694 : 693), 3, 1, u"png");
  m_btnExpand.m_clrBackground = Palette(107);
  m_btnExpand.Invalidate(FALSE);
  LayoutControls();
  RefreshControls();
  return 0;
}

LRESULT CDlgOdd::OnDataNotify(WPARAM kind, LPARAM detail) {
  switch (kind) {
    case 152: {
      const int selection = m_comboProduct.GetCurSel();
      // The detail names the product that changed. If it is the selected one, its selection is run
      // again so the dialog takes up the new data; CB_ERR is tested first because no item data
      // exists without a selection.
      if (selection != CB_ERR && m_comboProduct.GetItemData(selection) == DWORD_PTR(detail)) {
        OnProductSelected();
        LoadTexts();
        break;
      }
      const VRM2_DATA_SYMBOL* symbol = CInterfaceSymbol::GetInstance()->Find(DWORD(detail));
      // A product of type 2 that is not selected is offered for the list when its Tradable field
      // is 1, and is otherwise ignored. Products of other types, or ones not found, just reload
      // the texts.
      if (symbol && symbol->type == 2) {
        if (symbol->Tradable == 1) AddProductBySymbol(WideToGbk(symbol->DipName.Str()));
      } else {
        LoadTexts();
      }
      break;
    }
    case 153:
    case 154:
    case 156:
    case 158:
    case 159:
    case 160: LoadTexts(); break;
    // This notice needs a repaint and no reload of texts.
    case 181: Invalidate(FALSE); break;
    default: break;
  }
  return 0;
}

// ---------------------------------------------------------------- painting

void CDlgOdd::DrawTextInRect(const CString& text, const RECT& rect, COLORREF colour, CDC* dc, int font, BOOL left) {
  // With a null dc the text goes straight to the window through a DC obtained here, which must be
  // released at the end. A dc passed in stays the caller's.
  CDC* target = dc;
  if (!target) target = GetDC();
  if (!target) return;
  // The font argument is not an index into m_fonts: 1 and 3 match, but 2 selects entry 0, and 0 or
  // any other value selects entry 2. Code that measures text for font 0 must therefore select
  // m_fonts[2].
  CFont* chosen = &m_fonts[2];
  if (font == 1) chosen = &m_fonts[1];
  else if (font == 2) chosen = &m_fonts[0];
  else if (font == 3) chosen = &m_fonts[3];
  CFont* old = target->SelectObject(chosen);
  target->SetTextColor(colour);
  target->SetBkMode(TRANSPARENT);
  DrawTextFigureWhole(target, text, CRect(rect), left ? 0x8024 : 0x8025);
  // The previous font goes back before the DC is released, so the DC is not returned with the
  // dialog's font selected.
  target->SelectObject(old);
  if (!dc) ReleaseDC(target);
}

void CDlgOdd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, Palette(107));
  CPen frame(PS_SOLID, 1, Palette(166));
  CPen* oldPen = dc.SelectObject(&frame);
  dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&client);
  // The pen is a local GDI object and must be out of the DC before it is destroyed at the end of
  // the function.
  dc.SelectObject(oldPen);
  // The close box.
  DrawCloseCross(&dc, m_rcClose, m_nZone == 801 ? Palette(113) : Palette(112));
  // Form and submission share the input view, and state 2 alone brings the result view; mode and
  // state together select one of the four.
  if (!m_bPending) {
    if (m_nSubmitState == 2) DrawMarketResultView(&dc);
    else DrawMarketInputView(&dc);
  } else {
    if (m_nSubmitState == 2) DrawPendingResultView(&dc);
    else DrawPendingInputView(&dc);
  }
}

// Draws the tabs at the places HitTest expects: a rectangle from 10 to 90 puts the second tab at
// 90 to 170. Changing the width here means changing the zones there too.
void CDlgOdd::DrawModeTabs(CDC* dc, const RECT& rect) {
  CRect first(rect);
  // A modified order has a single caption instead of two tabs, widened by 60 for client type 1.
  if (m_bModify) {
    if (g_nClientType == 1) first.right += 60;
    DrawTextInRect(u"  " + DlgOddPaintText(16009), first, Palette(113), dc, 1, TRUE);
    return;
  }
  CRect second(first);
  second.OffsetRect(first.Width(), 0);
  DrawTextInRect(u"  " + DlgOddPaintText(23684), first, Palette(m_bPending ? 112 : 113), dc, 1, TRUE);
  DrawTextInRect(u"  " + DlgOddPaintText(16009), second, Palette(m_bPending ? 113 : 112), dc, 1, TRUE);
  // The current tab is underlined.
  const CRect& current = m_bPending ? second : first;
  // The line is inset by 8 pixels on both sides, so an 80 pixel tab gets a 64 pixel underline.
  dc->FillSolidRect(current.left + 8, current.bottom - 3, current.Width() - 16, 2, Palette(113));
}

void CDlgOdd::DrawProductLabel(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(61635), m_rcProductLabel, Palette(114), dc, 0, TRUE);
  if (m_bModify) DrawTextInRect(DlgOddPaintStore().GetProductShowName(m_strSymbol), m_rcModifyProduct, Palette(114), dc, 0, TRUE);
}

void CDlgOdd::DrawDirectionRow(CDC* dc) {
  DrawTextInRect(LanguageText(u"方    向:", u"方    向:", u"Side"), CRect(20, 74, 92, 98), Palette(112), dc, 0, TRUE);
  const struct {
    double price;
    CRect rect;
  } prices[2] = {{m_quote.bid, CRect(158, 74, 226, 98)}, {m_quote.ask, CRect(303, 74, 377, 98)}};
  // Each price's change arrow stands at its box's right end: the sell price's box ends far enough
  // left of the buy radio (at 240) for its arrow to keep clear of it.
  for (const auto& p : prices) {
    COLORREF colour = Palette(174);
    // Both prices share one tick direction. Without a tick they keep the neutral colour and no
    // arrow is drawn.
    if (m_bTick) colour = m_bTickUp ? Colors().GetRiseColor(DlgOddPaintRedUp()) : Colors().GetFallColor(DlgOddPaintRedUp());
    DrawTextInRect(CRivenalWnd::FormatPrice(p.price, m_nDigits), p.rect, colour, dc, 2, TRUE);
    if (m_bTick) {
      // The images come in pairs, up before down, with the second pair for the other colour mode.
      // A falling price in that mode uses index 2 + 1 = 3.
      Gdiplus::Image* arrow = m_pArrows[(DlgOddPaintRedUp() ? 2 : 0) + (m_bTickUp ? 0 : 1)];
      DrawImage(dc, arrow, p.rect.right - 2, p.rect.top + 6);
    }
  }
}

void CDlgOdd::DrawMarketRangeRow(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(7724), CRect(20, 108, 92, 130), Palette(112), dc, 0, TRUE);
  DrawTextInRect(m_strRangeText, CRect(172, 108, kWidth - 10, 130), Palette(112), dc, 0, TRUE);
  // The number is the upper spin zone of this edit as HitTest returns it; the other frames pass
  // 52, 54 and 56 in the same way.
  DrawComboButtonFrame(this, &m_editPrice, dc, 50);
}

void CDlgOdd::DrawMarketLotsRow(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(61524), CRect(20, 142, 92, 164), Palette(112), dc, 0, TRUE);
  // The minimum shows two decimals and the maximum none, as in (0.01-50).
  DrawTextInRect(FormatString(u"(%.2f-%.0f)", m_dMinLots, m_dMaxLots), CRect(172, 142, 300, 164), Palette(112), dc, 3, TRUE);
  DrawComboButtonFrame(this, &m_editLots, dc, 52);
}

void CDlgOdd::DrawSectionSeparator(CDC* dc, BOOL pending) {
  // The line's height is taken from where the stop-loss box stands, so it follows the layout, and
  // the controls must be in place before painting.
  const CRect first = WindowRectIn(*this, m_chkStopLoss);
  const int y = pending ? first.top - 8 : first.top - 5;
  CRect client;
  GetClientRect(&client);
  DrawLine(dc, 0x4B4B4B, 0, 7, y, client.right - 15, y);
}

// The limit texts hang 4 pixels below their edits. In points mode they are empty, and the row
// shows just the spin frames.
void CDlgOdd::DrawStopRangeRow(CDC* dc) {
  const CRect sl = WindowRectIn(*this, m_editStopLoss), tp = WindowRectIn(*this, m_editTakeProfit);
  DrawTextInRect(m_strStopLossRange, CRect(sl.left, sl.bottom + 4, sl.left + 180, sl.bottom + 22), Palette(112), dc, 3, TRUE);
  DrawTextInRect(m_strTakeProfitRange, CRect(tp.left, tp.bottom + 4, tp.left + 180, tp.bottom + 22), Palette(112), dc, 3, TRUE);
  DrawComboButtonFrame(this, &m_editStopLoss, dc, 54);
  DrawComboButtonFrame(this, &m_editTakeProfit, dc, 56);
}

// Draws loss, slash and profit as separate pieces because each has its own colour; measuring the
// first two tells where the next begins.
void CDlgOdd::DrawProfitEstimateRow(CDC* dc, BOOL pending) {
  DrawTextInRect(DlgOddPaintText(61527), m_rcProfitLabel, Palette(112), dc, 0, TRUE);
  const CString& slText = pending ? m_strPendingStopLossProfit : m_strStopLossEstimate;
  const CString& tpText = pending ? m_strPendingTakeProfitProfit : m_strTakeProfitEstimate;
  const double sl = pending ? m_dPendingStopLossProfit : m_dStopLossEstimate;
  const double tp = pending ? m_dPendingTakeProfitProfit : m_dTakeProfitEstimate;
  // Measuring needs the font that DrawTextInRect picks for font 0, which is this one. With another
  // font selected, the slash and the profit would overlap the loss or drift away from it.
  CFont* old = dc->SelectObject(&m_fonts[2]);
  CRect measure(0, 0, 0, 0);
  // 0x424 includes DT_CALCRECT, so the call fills the rectangle with the text's size and draws
  // nothing.
  dc->DrawText(slText, &measure, 0x424);
  const int slWidth = measure.Width();
  measure.SetRect(0, 0, 0, 0);
  dc->DrawText(CString(u"/"), &measure, 0x424);
  const int slashWidth = measure.Width();
  dc->SelectObject(old);
  int x = m_rcProfitLabel.right + 4;
  const int top = m_rcProfitLabel.top, bottom = m_rcProfitLabel.bottom;
  DrawTextInRect(slText, CRect(x, top, x + slWidth + 2, bottom), OddSignColour(sl), dc, 0, TRUE);
  x += slWidth + 2;
  DrawTextInRect(u"/", CRect(x, top, x + slashWidth + 2, bottom), Palette(118), dc, 0, TRUE);
  x += slashWidth + 4;
  // The last piece needs no measuring and gets a fixed 120 pixels.
  DrawTextInRect(tpText, CRect(x, top, x + 120, bottom), OddSignColour(tp), dc, 0, TRUE);
}

void CDlgOdd::DrawPendingKindRow(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(63444), CRect(20, 74, 92, 98), Palette(112), dc, 0, TRUE);
  const struct {
    int top;
    COLORREF fill;
    // The fills are COLORREF values with blue in the high byte: the limit row's box is blue and
    // the stop row's is red.
    CString label;
  } rows[2] = {{74, 0xB2771B, LanguageText(u"限价", u"限價", u"Limit")},
               {102, 0x2727D8, LanguageText(u"停损", u"停損", u"Stop")}};
  for (const auto& row : rows) {
    CRect frame(95, row.top, 292, row.top + 24);
    CBrush border(Palette(166));
    dc->FrameRect(&frame, &border);
    CRect box(96, row.top + 1, 136, row.top + 23);
    dc->FillSolidRect(&box, row.fill);
    DrawTextInRect(row.label, box, 0xFFFFFF, dc, 3, FALSE);
  }
}

void CDlgOdd::DrawPendingBand(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(46210), m_rcPendingLabel, Palette(114), dc, 0, TRUE);
  CRect hint(m_rcPendingHint);
  hint.OffsetRect(6, 0);
  hint.right = hint.left + 166;
  // The hint comes from the stored bands, so those must be refreshed before a repaint for it to
  // follow the market.
  DrawTextInRect(GetPendingBandText(), hint, Palette(114), dc, 3, TRUE);
  DrawComboButtonFrame(this, &m_editPrice, dc, 50);
}

void CDlgOdd::DrawPendingLotsRow(CDC* dc) {
  DrawTextInRect(DlgOddPaintText(61524), CRect(20, 168, 92, 190), Palette(112), dc, 0, TRUE);
  DrawTextInRect(FormatString(u"(%.2f-%.0f)", m_dMinLots, m_dMaxLots), CRect(172, 168, 250, 190), Palette(112), dc, 3, TRUE);
  DrawComboButtonFrame(this, &m_editLots, dc, 52);
}

void CDlgOdd::DrawValidityLabel(CDC* dc) {
  DrawTextInRect(LanguageText(u"有 效 期:", u"有 效 期:", u"Validity"), CRect(20, 200, 92, 222), Palette(112), dc, 0, TRUE);
}

// The pending view has no limit texts under the stop edits, so just the spin frames are drawn.
void CDlgOdd::DrawPendingStopFrames(CDC* dc) {
  DrawComboButtonFrame(this, &m_editStopLoss, dc, 54);
  DrawComboButtonFrame(this, &m_editTakeProfit, dc, 56);
}

void CDlgOdd::DrawMarketInputView(CDC* dc) {
  DrawModeTabs(dc, CRect(10, 0, 90, 30));
  DrawProductLabel(dc);
  DrawDirectionRow(dc);
  DrawMarketRangeRow(dc);
  DrawMarketLotsRow(dc);
  // With the section closed the window is too short for these rows, so they are skipped along with
  // their controls.
  if (m_bStopsShown) {
    DrawSectionSeparator(dc, FALSE);
    DrawStopRangeRow(dc);
    DrawProfitEstimateRow(dc, FALSE);
  }
}

void CDlgOdd::DrawPendingInputView(CDC* dc) {
  DrawModeTabs(dc, CRect(10, 0, 90, 30));
  DrawProductLabel(dc);
  DrawPendingKindRow(dc);
  DrawPendingBand(dc);
  DrawPendingLotsRow(dc);
  DrawValidityLabel(dc);
  if (m_bStopsShown) {
    DrawSectionSeparator(dc, TRUE);
    DrawPendingStopFrames(dc);
    DrawProfitEstimateRow(dc, TRUE);
  }
}

void CDlgOdd::DrawMarketResultView(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  DrawModeTabs(dc, CRect(10, 5, 90, 30));
  // In order: title, number, time, deal and stops. Number and time share one line, and the right
  // edges reach past the window so that long text is not cut short by its box.
  const RECT rects[5] = {{120, 90, w + 85, 115}, {115, 140, w + 80, 165}, {215, 140, w + 80, 165},
                         {115, 165, w + 80, 190}, {115, 190, w + 80, 220}};
  DrawResultRows(dc, rects, TRUE);
}

void CDlgOdd::DrawPendingResultView(CDC* dc) {
  DrawModeTabs(dc, CRect(10, 5, 90, 30));
  // The same five pieces as in the market result, placed higher up; only the first line's box is
  // bounded tightly, and the title's width is set by DrawResultRows itself.
  const RECT rects[5] = {{130, 50, 210, 75}, {120, 100, 220, 125}, {220, 100, 520, 125},
                         {120, 125, 420, 150}, {120, 150, 420, 175}};
  DrawResultRows(dc, rects, FALSE);
}

// The result pieces: title, number, time, deal and stops for a success; for a refusal the
// failure icon, its title and the server's reason; for a time-out its advice.
void CDlgOdd::DrawResultRows(CDC* dc, const RECT rects[5], BOOL market) {
  const RECT& title = rects[0];
  // A time-out is kept apart from a failure because the outcome is unknown: it gets advice instead
  // of a refusal's reason.
  const bool failure = !m_bSucceeded && m_nResultCode != -2;
  if (m_nResultCode == -2 && !m_bSucceeded) {
    // The icon rectangle is emptied because the time-out view draws its own icon at a fixed place.
    m_rcResultIcon = CRect();
    DrawTimeoutAdvice(dc);
    return;
  }
  Gdiplus::Image* const pictures[3] = {m_pResultIcon, m_pFailureIcon, m_pWaitIcon};
  m_rcResultIcon = CRect(title.left, title.top, title.left + 32, title.top + 32);
  DrawImage(dc, pictures[ResultPictureOf(m_bSucceeded != FALSE, m_nResultCode)], title.left, title.top);
  const UINT titleId = failure ? 46249 : (market ? 46198 : (m_bModify ? 46201 : 46204));
  CRect titleText(title.left + 45, title.top, title.left + 45 + 260, title.bottom);
  // Connection results bring their own title, which takes precedence over the one chosen by
  // outcome, market or pending mode and modification.
  const CString titleString = IsConnectionResult(m_nResultCode) ? ConnectionResultTitle(m_nResultCode) : DlgOddPaintText(titleId);
  DrawTextInRect(titleString, titleText, Palette(117), dc, 2, TRUE);
  if (failure) {
    // Font, colour and background mode are set here for the wrapped text, which is drawn directly
    // and not through DrawTextInRect. The area runs from the number row to 40 pixels below the
    // stops row, leaving room for a long reason.
    CFont* old = dc->SelectObject(&m_fonts[2]);
    dc->SetTextColor(Palette(112));
    dc->SetBkMode(TRANSPARENT);
    CRect area(rects[1].left, rects[1].top, rects[1].left + 260, rects[4].bottom + 40);
    DrawWrappedText(dc, m_result.errorText, area);
    dc->SelectObject(old);
    return;
  }
  // From here on the order has succeeded, since both the time-out and the failure have returned.
  DrawTextInRect(u"#" + m_result.id, rects[1], Palette(112), dc, 0, TRUE);
  DrawTextInRect(FormatZoneTime(m_result.time), rects[2], Palette(112), dc, 0, TRUE);
  // With 5 digits this becomes " @%.5f". The deal price and any stop given as a price share it.
  const CString format = FormatString(u" @%%.%df", m_result.digits);
  // The deal row in its pieces, one after another: side, lots, product, price.
  const CString pieces[4] = {DlgOddPaintText(m_result.direction == 1 ? 12033 : 12036),
                             FormatString(LanguageText(u" %s 手  ", u" %s 手  ", u" %s lots  "), CRivenalWnd::FormatPrice(m_result.volume, 2)),
                             m_result.displayName, FormatString(format.GetString(), m_result.price)};
  // Each piece starts where the measured width of the one before it ends, so product names of any
  // length fit. The boxes are 2 pixels wider than the text, but the position moves on by the bare
  // width.
  int x = rects[3].left;
  for (const CString& piece : pieces) {
    CFont* old = dc->SelectObject(&m_fonts[2]);
    CRect measure(0, 0, 0, 0);
    dc->DrawText(piece, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc->SelectObject(old);
    DrawTextInRect(piece, CRect(x, rects[3].top, x + measure.Width() + 2, rects[3].bottom), Palette(112), dc, 0, TRUE);
    x += measure.Width();
  }
  const bool anyStop = std::fabs(m_result.stopLoss) >= 0.001 || std::fabs(m_result.takeProfit) >= 0.001;
  // A market deal without stops ends here, while a pending order shows the row even when both are
  // unset.
  if (market && !anyStop) return;
  auto value = [&](double price, WORD points) {
    // A stop counts as unset when both its price and its points are zero. Otherwise usedip decides
    // whether the distance in points with its unit or the price is shown.
    if (std::fabs(price) <= 0.001 && points == 0) return DlgOddPaintText(43141);
    if (m_result.usedip) return FormatString(u"%d%s", int(points), DlgOddPaintText(9872));
    return FormatString(format.GetString(), price);
  };
  const RECT& stops = rects[4];
  const int half = stops.left + 150;
  DrawTextInRect(DlgOddPaintText(30162) + u": " + value(m_result.stopLoss, m_result.lossPoints),
                 CRect(stops.left, stops.top, half, stops.bottom), Palette(112), dc, 0, TRUE);
  DrawTextInRect(DlgOddPaintText(46165) + u": " + value(m_result.takeProfit, m_result.winPoints), CRect(half, stops.top, stops.right, stops.bottom),
                 Palette(112), dc, 0, TRUE);
}

// The time-out view: why no answer came and what to do.
void CDlgOdd::DrawTimeoutAdvice(CDC* dc) {
  DrawImage(dc, m_pFailureIcon, 40, 50);
  DrawTextInRect(DlgOddPaintText(7748), CRect(85, 50, kWidth - 20, 80), Palette(117), dc, 2, TRUE);
  CFont* old = dc->SelectObject(&m_fonts[3]);
  dc->SetTextColor(Palette(112));
  dc->SetBkMode(TRANSPARENT);
  int y = 90;
  // The lines start at 90 and stand 22 pixels apart, the last at 178. Each box is 20 pixels high.
  for (UINT id : {62141u, 62144u, 62147u, 62150u, 62153u}) {
    DrawWrappedText(dc, DlgOddPaintText(id), CRect(40, y, kWidth - 20, y + 20));
    y += 22;
  }
  dc->SelectObject(old);
}

// ---------------------------------------------------------------- pointer

int CDlgOdd::HitTest(CPoint p) const {
  // The order of this array fixes the zone numbers: entry i gives 50 + 2i for up and 51 + 2i for
  // down, so lots is 52 and 53. RepeatStep and the spin frames rely on it.
  const CTradeEdit2* spins[4] = {&m_editPrice, &m_editLots, &m_editStopLoss, &m_editTakeProfit};
  if (m_nSubmitState == 0) {
    for (int i = 0; i < 4; ++i) {
      const CTradeEdit2& e = *spins[i];
      // Hidden edits are skipped, so the stop spins give no zone while their section is closed.
      if (!e.m_hWnd || !e.IsWindowVisible()) continue;
      const CRect rc = WindowRectIn(*this, e);
      // The spin strip is 13 pixels wide, directly right of the edit: the top 10 pixels step up,
      // the rest step down. PtInRect excludes the bottom edge, so the two halves do not overlap.
      if (CRect(rc.right, rc.top, rc.right + 13, rc.top + 10).PtInRect(p)) return 50 + 2 * i;
      if (CRect(rc.right, rc.top + 10, rc.right + 13, rc.bottom).PtInRect(p)) return 51 + 2 * i;
    }
  }
  if (m_rcClose.PtInRect(p)) return 801;
  if (m_nSubmitState == 0) {
    if (CRect(10, 0, 90, 30).PtInRect(p)) return 1;
    // The second tab exists for new orders alone. Outside the form the whole strip is one zone,
    // 14.
    if (!m_bModify && CRect(90, 0, 170, 30).PtInRect(p)) return 2;
  } else if (CRect(10, 0, 170, 30).PtInRect(p)) {
    return 14;
  }
  return -1;
}

void CDlgOdd::OnMouseMoveZone(UINT flags, CPoint point) {
  const int zone = HitTest(point);
  // Repainting happens on a change of zone and not on each mouse move, which would redraw the
  // whole dialog constantly.
  if (zone != m_nZone) {
    m_nZone = zone;
    // Despite its name, this holds the spin zone under the pointer, or -1 when there is none.
    m_nCloseHover = zone >= 50 && zone <= 57 ? zone : -1;
    Invalidate(FALSE);
  }
  // The lots timer belongs to the lots' up arrow, so it ends as soon as the pointer is elsewhere.
  if (m_nZone != 52) KillTimer(kTimerLotsHeld);
}

void CDlgOdd::OnLButtonDownZone(UINT flags, CPoint point) {
  m_nZone = HitTest(point);
  // Remembered so that the release can require the same zone; sliding off before letting go
  // cancels the action.
  m_nPressedZone = m_nZone;
  m_bButtonHeld = 1;
  m_bClosePressed = TRUE;
  m_nCloseHover = m_nZone >= 50 && m_nZone <= 57 ? m_nZone : -1;
  // The repeat timer starts for any zone, while the first step is taken at once below. Zones
  // without a spin cause no step, because RepeatStep ignores them.
  SetTimer(kTimerRepeat, 300);
  if (m_nZone == 52) {
    WriteLog(1, u"lbuttondown: hand up");
    SetTimer(kTimerLotsHeld, 100);
  }
  RepeatStep(m_nZone);
  Invalidate(FALSE);
}

void CDlgOdd::OnLButtonUpZone(UINT flags, CPoint point) {
  m_bButtonHeld = 0;
  m_bClosePressed = FALSE;
  // Stopped before anything else is decided, so the repeat ends wherever the button is released.
  KillTimer(kTimerRepeat);
  const int zone = HitTest(point);
  if (m_nSubmitState == 0) {
    if (zone == 1 && m_nPressedZone == 1) SwitchMode(FALSE);
    else if (zone == 2 && m_nPressedZone == 2) SwitchMode(TRUE);
    else if (zone == 801 && m_nPressedZone == 801) {
      // The last result code may still be that of a time-out after returning to the form. The
      // order lists are then requested again, since that order's fate was not known.
      if (m_nResultCode == -2) GetOrderDialogServices().RequestAllIndentList();
      ShowWindow(SW_HIDE);
    }
  } else if (zone == 801 && m_nPressedZone == zone && m_nSubmitState == 2 && m_nResultCode == -2) {
    // The close box after a time-out: the lists again, then the second button's action.
    GetOrderDialogServices().RequestAllIndentList();
    OnOrderCancel();
  } else if ((zone == 14 || zone == 801) && m_nPressedZone == zone) {
    if (m_nSubmitState == 2 && m_nResultCode == -2) GetOrderDialogServices().RequestAllIndentList();
    // Leaving a result goes through HideAfterResult. During submission the window is merely hidden
    // and the submit state stays as it is.
    if (m_nSubmitState == 2) HideAfterResult();
    else ShowWindow(SW_HIDE);
  }
  // Cleared so that a later release without its own press matches none of the zones above.
  m_nPressedZone = -1;
  Invalidate(FALSE);
}
