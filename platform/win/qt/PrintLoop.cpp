/*
 * Runs a printable object over a printer or a preview. Printing with the dialog and printing
 * directly differ only in how the QPrinter is set up; both then wrap it in a DC and go through
 * PrintDocument, which pairs the page loop with OnEndPrinting. The preview calls the page loop
 * itself, once per drawing, and ends the document after the dialog has closed. Replaceable hooks,
 * kept in function-local statics, stand in for the dialogs and the default printer when set.
 */
#include "platform/win/qt/PrintLoop.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

PrintDialogHook& DialogHook() {
  static PrintDialogHook hook;
  return hook;
}

PrintDialogHook& DirectHook() {
  static PrintDialogHook hook;
  return hook;
}

PrintPreviewHook& PreviewHook() {
  static PrintPreviewHook hook;
  return hook;
}

DefaultPrinterHook& PrinterHook() {
  static DefaultPrinterHook hook;
  return hook;
}

QWidget* WidgetOf(CWnd* wnd) { return wnd && wnd->m_hWnd ? WidgetOfWindow(wnd->m_hWnd) : nullptr; }

}  // namespace

namespace {

// The loop up to EndDoc; the pages printed, -1 when the DC is no printing DC or the document
// could not start (nothing is called then).
int PrintLoopPages(CDC* dc, CPrintInfo* info, IPrintable& what, const WCHAR* documentName) {
  if (!dc || !info || !dc->IsPrinting()) return -1;
  DOCINFOW doc;
  doc.lpszDocName = documentName;
  if (dc->StartDoc(&doc) <= 0) return -1;
  // Set before OnBeginPrinting, so the layout can already measure against the page area.
  info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  what.OnBeginPrinting(dc, info);
  int printed = 0;
  // Range and continue flag are read again on each pass, so a handler can change them while
  // printing. Minimum 2 and maximum 4 print pages 2, 3 and 4 and return 3; clearing the flag in
  // OnPrint still ends and counts that page.
  for (UINT page = info->GetMinPage(); page <= info->GetMaxPage() && info->m_bContinuePrinting; ++page) {
    // A document that left its length unknown is one page long: without this stop it would run
    // through every page number there is.
    if (page > info->GetMinPage() && info->GetMaxPage() == kPrintLengthUnknown) break;
    info->m_nCurPage = page;
    dc->StartPage();
    what.OnPrint(dc, info);
    dc->EndPage();
    ++printed;
  }
  dc->EndDoc();
  return printed;
}

}  // namespace

int PrintDocument(CDC* dc, CPrintInfo* info, IPrintable& what, const WCHAR* documentName) {
  const int printed = PrintLoopPages(dc, info, what, documentName);
  // At -1 OnBeginPrinting never ran, so OnEndPrinting is skipped too. A document that began but
  // printed 0 pages still gets its end call.
  if (printed < 0) return 0;
  what.OnEndPrinting(dc, info);
  return printed;
}

void SetDefaultPrinterHook(DefaultPrinterHook hook) { PrinterHook() = std::move(hook); }

BOOL ResetPrinterDC(CDC* dc, const PrintDeviceMode& mode) {
  QPrinter* printer = dc ? dynamic_cast<QPrinter*>(PrinterDeviceOf(dc->m_hDC)) : nullptr;
  // The device must be a QPrinter with nothing drawn on it yet; otherwise the printer is left
  // unchanged.
  if (!printer || PrinterDrawingBegun(dc->m_hDC)) return FALSE;
  if (mode.dmFields & DM_PAPERSIZE && mode.dmPaperSize == DMPAPER_USER && mode.dmFields & DM_PAPERLENGTH &&
      mode.dmFields & DM_PAPERWIDTH && mode.dmPaperLength > 0 && mode.dmPaperWidth > 0) {
    // The paper's sizes are given as for a portrait sheet: width across, length down.
    const qreal a = mode.dmPaperLength / 10.0, b = mode.dmPaperWidth / 10.0;
    // The shorter side goes first whichever field holds it: lengths 2970 and 2100 give 210 x 297
    // mm, and so do 2100 and 2970. Turning the sheet is left to the orientation below.
    printer->setPageSize(QPageSize(QSizeF(std::min(a, b), std::max(a, b)), QPageSize::Millimeter));
  }
  if (mode.dmFields & DM_ORIENTATION)
    printer->setPageOrientation(mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
  return TRUE;
}

BOOL GetDefaultPrinterName(CString* name) {
  if (PrinterHook()) {
    CString answer;
    const BOOL has = PrinterHook()(&answer);
    // A name the hook wrote is dropped when it answers FALSE, so the caller gets an empty string.
    if (name) *name = has ? answer : CString();
    return has;
  }
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (name) *name = printer.isNull() ? CString() : CString::FromUtf8(printer.printerName().toStdString());
  return !printer.isNull();
}

void SetPrintDialogHook(PrintDialogHook hook) { DialogHook() = std::move(hook); }

int PrintWithDialog(IPrintable& what, CWnd* parent, const WCHAR* documentName) {
  QPrinter printer(QPrinter::HighResolution);
  BOOL accepted = FALSE;
  if (DialogHook()) {
    // With a hook set, the check for available printers is skipped as well as the dialog.
    accepted = DialogHook()(printer);
  } else {
    if (QPrinterInfo::availablePrinters().isEmpty()) return 0;
    QPrintDialog dialog(&printer, WidgetOf(parent));
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return 0;
  // Declared after `printer`, so the DC is destroyed before the device it draws on.
  CDC dc;
  if (!dc.CreatePrinterDC(&printer)) return 0;
  CPrintInfo info;
  return PrintDocument(&dc, &info, what, documentName);
}

void SetDirectPrintHook(PrintDialogHook hook) { DirectHook() = std::move(hook); }

int PrintDirect(IPrintable& what, const WCHAR* documentName) {
  QPrinter printer(QPrinter::HighResolution);
  if (DirectHook()) {
    if (!DirectHook()(printer)) return 0;
  } else {
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (system.isNull()) return 0;
    printer.setPrinterName(system.printerName());
  }
  CDC dc;
  if (!dc.CreatePrinterDC(&printer)) return 0;
  CPrintInfo info;
  return PrintDocument(&dc, &info, what, documentName);
}

void SetPrintPreviewHook(PrintPreviewHook hook) { PreviewHook() = std::move(hook); }

void PreviewDocument(IPrintable& what, CWnd* parent, const WCHAR* documentName) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, WidgetOf(parent));
  CString name(documentName ? documentName : u"");
  // The dialog draws the document again whenever the user changes its set-up or prints from it:
  // the document ends once, when the preview closes, so every drawing has what it needs.
  bool begun = false;
  // Every request gets a fresh DC and CPrintInfo, so a page range from an earlier drawing does not
  // carry over.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
    CDC dc;
    if (!dc.CreatePrinterDC(target)) return;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (PrintLoopPages(&dc, &info, what, name) >= 0) begun = true;
  });
  if (PreviewHook()) PreviewHook()(dialog);
  else dialog.exec();
  if (!begun) return;
  // This record is new too: it holds the default page range, not the one OnBeginPrinting set, so
  // OnEndPrinting can rely on neither that range nor a DC here.
  CPrintInfo info;
  info.m_bPreview = TRUE;
  what.OnEndPrinting(nullptr, &info);
}
