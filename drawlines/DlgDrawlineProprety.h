// CDlgDrawlineProprety: the modal dialog in which the user edits one drawn line: its colour and
// the date, time and price of each anchor. The caller fills the line's tool code, colour, prices
// and anchor times, runs it and, on IDOK, reads them back. The times it returns keep only what the
// active chart's period can show (minutes on minute bars, hours on hour bars).
#pragma once

#include <cstdint>

#include "controls/PngButtonEx.h"
#include "platform/win/qt/DateTimeCtrl.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDlgDrawlineProprety : public CDialog {
 public:
  static constexpr UINT kTemplateId = 448;
  static constexpr UINT kBeginDateId = 1350, kBeginTimeId = 1351, kBeginPriceId = 1000;
  static constexpr UINT kEndDateId = 1352, kEndTimeId = 1353, kEndPriceId = 1001;
  static constexpr UINT kColourTemplateId = 2069, kColourButtonId = 738;
  static constexpr UINT kOkMessage = 0x46F, kCancelMessage = 0x470, kColourMessage = 0x471;
  // The period code of the intraday chart and of the tick chart.
  static constexpr int kIntradayPeriod = 16, kTickPeriod = -1;

  explicit CDlgDrawlineProprety(CWnd* parent = nullptr);
  ~CDlgDrawlineProprety() override;

  // The line's tools with one anchor (the compact layout).
  static bool IsSingleAnchorType(int type);
  // Whether the chart's period hides the time of day (day bars and longer).
  static bool PeriodHidesTime(int period);
  // A date's local midnight plus the part of a time of day that the period can show.
  static std::int64_t ResolveTime(std::int64_t localMidnight, int hour, int minute, int second, int period);
  // A price's text cut to at most 7 decimals (cut, not rounded).
  static CString TrimPriceText(const CString& text);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // --- in and out
  int m_nLineType = 0;
  COLORREF m_color = 0xFF00FF;
  double m_dBeginPrice = 0;
  double m_dEndPrice = 0;
  // The product's price digits: the prices show with that many decimals (-1: not known, the
  // prices show cut to 7 decimals).
  int m_nDigits = -1;
  std::int64_t m_nBeginTime = 0;  // 0: none (the pickers keep their default)
  std::int64_t m_nEndTime = 0;

  // --- the dialog's own
  int m_nPeriod = 0;
  BOOL m_bSingleAnchor = FALSE;
  CString m_strShownPrice[2];  // the price texts as shown, before the user edits them
  RECT m_rcLabels[6] = {};  // heading, time label, price label of the first and second anchor
  CFont m_labelFont;
  CFont m_buttonFont;
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CPngButtonEx m_btnColour;
  CDateTimeCtrl m_beginDate, m_beginTime, m_endDate, m_endTime;

 protected:
  void OnColour();
  void PlaceButtons();
  void OnPaint();
  // The rectangle of a control in client coordinates (empty without it).
  RECT ControlRect(UINT id) const;
};
