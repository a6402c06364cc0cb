// The framework's print protocol: CPrintInfo and the loop that runs a printable object over a
// printing CDC (begin once, one call per page, end), the default-printer query, the print dialog
// and the print preview. The grid prints through it; the main view's print commands will too.
#pragma once

#include <functional>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/Wnd.h"

class QPrinter;
class QPrintPreviewDialog;

// The printer's page set-up that a printable may change in OnBeginPrinting (a device mode's
// fields): orientation and paper, lengths in tenths of a millimetre.
constexpr DWORD DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8;
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_A4 = 9, DMPAPER_USER = 256;
struct PrintDeviceMode {
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperSize = DMPAPER_A4;
  short dmPaperLength = 0;
  short dmPaperWidth = 0;
};

// The maximum page of a document that did not say how long it is.
constexpr UINT kPrintLengthUnknown = 0xFFFF;

class CPrintInfo {
 public:
  void SetMinPage(UINT page) { m_nMinPage = page; }
  void SetMaxPage(UINT page) { m_nMaxPage = page; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }

  UINT m_nCurPage = 1;            // the page being printed, from 1
  BOOL m_bPreview = FALSE;        // drawn for the preview, not the printer
  BOOL m_bContinuePrinting = TRUE;  // a page handler may clear it to stop after its page
  CRect m_rectDraw;               // the page's printable area in device units
  PrintDeviceMode m_devMode;      // the printer's set-up; ResetPrinterDC applies changes
  UINT m_nNumPreviewPages = 0;    // pages the preview shows side by side (0: its own choice)

 private:
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = kPrintLengthUnknown;
};

// What the loop prints. OnBeginPrinting lays the document out and sets the page range.
class IPrintable {
 public:
  virtual ~IPrintable() = default;
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info) = 0;
  virtual void OnPrint(CDC* dc, CPrintInfo* info) = 0;
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info) = 0;
};

// Prints `what` on the printing DC: StartDoc, OnBeginPrinting, then for each page from the minimum
// to the maximum page OnBeginPrinting set StartPage, OnPrint, EndPage, then EndDoc and
// OnEndPrinting. A document that sets no maximum page prints its first page only. The pages
// printed; 0 when the DC is no printing DC (nothing is called then).
int PrintDocument(CDC* dc, CPrintInfo* info, IPrintable& what, const WCHAR* documentName);

// The default printer's name; FALSE (and "") when the system has none.
BOOL GetDefaultPrinterName(CString* name);
// Tests answer the default-printer question (TRUE with a name, FALSE for none); an empty function
// restores the system's answer.
using DefaultPrinterHook = std::function<BOOL(CString* name)>;
void SetDefaultPrinterHook(DefaultPrinterHook hook);
// Applies the device mode's fields to a printer DC on which nothing was drawn yet: orientation,
// and a user paper size (length along the paper's long side). FALSE for another DC or once
// drawing has begun.
BOOL ResetPrinterDC(CDC* dc, const PrintDeviceMode& mode);

// The print dialog's answer: TRUE to print on the printer as the dialog left it set up. Tests
// replace the dialog; an empty function restores it.
using PrintDialogHook = std::function<BOOL(QPrinter& printer)>;
void SetPrintDialogHook(PrintDialogHook hook);
// Asks the user (the print dialog over `parent`) and prints `what` on the chosen printer. The
// pages printed; 0 when the user declined or there is no printer to print on.
int PrintWithDialog(IPrintable& what, CWnd* parent, const WCHAR* documentName);

// Prints `what` on the default printer as it is set up, without the dialog. The pages printed; 0
// when there is no default printer. Tests set the printer up instead (FALSE: nothing printed); an
// empty function restores the default printer.
void SetDirectPrintHook(PrintDialogHook hook);
int PrintDirect(IPrintable& what, const WCHAR* documentName);

// Shows the print preview of `what` (m_bPreview set while it draws); modal. Each drawing the
// dialog asks for begins the document and prints its pages; OnEndPrinting (with no DC) comes once,
// after the preview closed, when anything was drawn. Tests replace the dialog's run with a
// function that gets the dialog; an empty function restores exec().
using PrintPreviewHook = std::function<void(QPrintPreviewDialog& dialog)>;
void SetPrintPreviewHook(PrintPreviewHook hook);
void PreviewDocument(IPrintable& what, CWnd* parent, const WCHAR* documentName);
