// CImageList: equal-sized images cut from bitmap strips, with a mask colour made
// transparent; list views, trees, check boxes and skinned buttons draw from it.
#pragma once

#include "platform/win/qt/GdiTypes.h"

class CBitmap;
class CDC;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGEINFO {
  HBITMAP hbmImage = nullptr;  // the list's strip; the image is rcImage of it
  HBITMAP hbmMask = nullptr;
  int Unused1 = 0;
  int Unused2 = 0;
  RECT rcImage{};
};

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

class CImageList {
 public:
  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Empty list of cx x cy images; FALSE for a size below 1.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // A list cut from the bitmap resource `bitmapId`, images cx wide, `mask` transparent.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return strip_ ? reinterpret_cast<HIMAGELIST>(const_cast<CImageList*>(this)) : nullptr; }
  operator HIMAGELIST() const { return GetSafeHandle(); }

  // Cuts the bitmap into images of the list's width; pixels of `mask` become
  // transparent (with ILC_MASK). Returns the index of the first new image, -1 on error.
  int Add(CBitmap* bitmap, COLORREF mask);
  int Add(HBITMAP bitmap, COLORREF mask);
  // A mask bitmap: set bits (white) are transparent.
  int Add(CBitmap* bitmap, CBitmap* mask);
  BOOL Remove(int index);
  // Draws image `index` at `pt`; transparent pixels leave the target untouched.
  BOOL Draw(CDC* dc, int index, POINT pt, UINT style);
  int GetImageCount() const { return count_; }
  BOOL GetImageInfo(int index, IMAGEINFO* info) const;
  BOOL GetIconSize(int* cx, int* cy) const;

 private:
  int Append(HBITMAP bitmap, COLORREF mask, HBITMAP maskBitmap);

  int cx_ = 0;
  int cy_ = 0;
  UINT flags_ = 0;
  int count_ = 0;
  HBITMAP strip_ = nullptr;  // premultiplied ARGB, images side by side
};
