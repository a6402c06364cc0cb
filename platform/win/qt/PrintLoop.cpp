#include "platform/win/qt/PrintLoop.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

PrintDialogHook& DialogHook() {
  static PrintDialogHook hook;
  return hook;
}

PrintPreviewHook& PreviewHook() {
  static PrintPreviewHook hook;
  return hook;
}

QWidget* WidgetOf(CWnd* wnd) { return wnd && wnd->m_hWnd ? WidgetOfWindow(wnd->m_hWnd) : nullptr; }

}  // namespace

int PrintDocument(CDC* dc, CPrintInfo* info, IPrintable& what, const WCHAR* documentName) {
  if (!dc || !info || !dc->IsPrinting()) return 0;
  DOCINFOW doc;
  doc.lpszDocName = documentName;
  if (dc->StartDoc(&doc) <= 0) return 0;
  info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  what.OnBeginPrinting(dc, info);
  int printed = 0;
  for (UINT page = info->GetMinPage(); page <= info->GetMaxPage() && info->m_bContinuePrinting; ++page) {
    info->m_nCurPage = page;
    dc->StartPage();
    what.OnPrint(dc, info);
    dc->EndPage();
    ++printed;
  }
  dc->EndDoc();
  what.OnEndPrinting(dc, info);
  return printed;
}

BOOL GetDefaultPrinterName(CString* name) {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (name) *name = printer.isNull() ? CString() : CString::FromUtf8(printer.printerName().toStdString());
  return !printer.isNull();
}

void SetPrintDialogHook(PrintDialogHook hook) { DialogHook() = std::move(hook); }

int PrintWithDialog(IPrintable& what, CWnd* parent, const WCHAR* documentName) {
  QPrinter printer(QPrinter::HighResolution);
  BOOL accepted = FALSE;
  if (DialogHook()) {
    accepted = DialogHook()(printer);
  } else {
    if (QPrinterInfo::availablePrinters().isEmpty()) return 0;
    QPrintDialog dialog(&printer, WidgetOf(parent));
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return 0;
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
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
    CDC dc;
    if (!dc.CreatePrinterDC(target)) return;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    PrintDocument(&dc, &info, what, name);
  });
  if (PreviewHook()) PreviewHook()(dialog);
  else dialog.exec();
}
