// The standard dialogs: file open/save, colour and font. Only their results matter to the
// program; each goes through a replaceable service (tests answer them, a display-less run
// cancels them).
#pragma once

#include <functional>

#include "platform/win/qt/Wnd.h"

class QFileDialog;
class QWidget;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;

// What a file dialog asks: `filter` in the program's "Text (*.txt)|*.txt||" form.
struct FileDialogRequest {
  bool open = true;
  CString defaultExt;
  CString fileName;
  CString initialFolder;
  CString filter;
  CString title;
  DWORD flags = 0;
  HWND owner = nullptr;  // the program's window the dialog belongs to (null: the active one)
};
// TRUE with the chosen full path, FALSE when cancelled.
using FileDialogService = std::function<bool(const FileDialogRequest& request, CString* path)>;
using ColorDialogService = std::function<bool(COLORREF initial, COLORREF* chosen)>;
using FontDialogService = std::function<bool(LOGFONTW* font, COLORREF* color)>;
// Null restores the real dialogs.
void SetFileDialogService(FileDialogService service);
// The toolkit's file dialog the real service shows for `request`, made but not shown, owned by the
// caller (`owner` is its parent): the filter's kinds in its type box, its list with the kinds,
// sizes and dates of the files in the interface language. Tests read it offscreen.
QFileDialog* NewFileDialog(const FileDialogRequest& request, QWidget* owner);
void SetColorDialogService(ColorDialogService service);
void SetFontDialogService(FontDialogService service);

struct OPENFILENAMEW {
  DWORD Flags = 0;
  const WCHAR* lpstrInitialDir = nullptr;
  const WCHAR* lpstrTitle = nullptr;
};

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, const WCHAR* defaultExt = nullptr, const WCHAR* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const WCHAR* filter = nullptr,
              CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;
  // IDOK with the path chosen, IDCANCEL.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return path_; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;

  OPENFILENAMEW m_ofn;

 private:
  FileDialogRequest request_;
  CString path_;
  CWnd* parent_;
};

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual ~CColorDialog() = default;
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return color_; }

 private:
  COLORREF color_;
};

class CFontDialog {
 public:
  explicit CFontDialog(const LOGFONTW* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* printer = nullptr, CWnd* parent = nullptr);
  virtual ~CFontDialog() = default;
  virtual INT_PTR DoModal();
  void GetCurrentFont(LOGFONTW* lf) const { *lf = font_; }
  COLORREF GetColor() const { return color_; }

  struct ChooseFont {
    COLORREF rgbColors = 0;
  } m_cf;

 private:
  LOGFONTW font_;
  COLORREF color_ = 0;
};
