/*
 * Keeps GDI objects in one process-wide table that maps handle numbers to shared data, and builds
 * the handle functions and CGdiObject on top of it. Lookup hands out a shared_ptr, so an object
 * taken off the table lives on for whoever still holds it. Ownership is recorded twice, as
 * m_hObject in the C++ object and as the owner pointer in the table entry, and attaching,
 * detaching and deleting must change both. The table functions lock the mutex themselves and it is
 * not recursive, so none of them may be called while it is held.
 */
#include "platform/win/qt/GdiObject.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/Pen.h"
#include "platform/win/qt/Rgn.h"

namespace vgdi {
namespace {

// The owner pointer is only a back reference and does not keep the C++ object alive, while the
// wrapper belongs to the entry and dies with it.
struct Entry {
  std::shared_ptr<ObjectData> data;
  CGdiObject* owner = nullptr;
  std::unique_ptr<CGdiObject> wrapper;  // FromHandle's answer when nobody owns the handle
  bool stock = false;
};

// Handles are numbers that are never reused, so a stale handle finds nothing.
struct Table {
  std::mutex lock;
  std::unordered_map<HGDIOBJ, Entry> entries;
  // Starts above zero so that no handle equals null; the first is 0x1000, the second 0x1008.
  std::uintptr_t next = 0x1000;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles may be deleted during exit
  return *t;
}

// Builds the class that matches the kind, so a caller may cast FromHandle's answer down to CPen,
// CBrush and so on.
std::unique_ptr<CGdiObject> MakeWrapper(Kind k) {
  switch (k) {
    case Kind::Pen: return std::make_unique<CPen>();
    case Kind::Brush: return std::make_unique<CBrush>();
    case Kind::Font: return std::make_unique<CFont>();
    case Kind::Bitmap: return std::make_unique<CBitmap>();
    case Kind::Region: return std::make_unique<CRgn>();
  }
  return std::make_unique<CGdiObject>();
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<ObjectData> data, CGdiObject* owner) {
  if (!data) return nullptr;
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto h = reinterpret_cast<HGDIOBJ>(t.next);
  t.next += 8;
  Entry& e = t.entries[h];
  e.data = std::move(data);
  e.owner = owner;
  return h;
}

// The shared_ptr is copied under the lock, so the data stays valid even if another thread removes
// the handle right afterwards.
std::shared_ptr<ObjectData> Lookup(HGDIOBJ h) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.entries.find(h);
  return it == t.entries.end() ? nullptr : it->second.data;
}

bool RemoveObject(HGDIOBJ h) {
  // Declared outside the locked block so the wrapper is destroyed after the mutex is released: its
  // destructor runs DeleteObject, which would lock again if it still held a handle.
  std::unique_ptr<CGdiObject> wrapper;
  auto& t = table();
  {
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.entries.find(h);
    if (it == t.entries.end() || it->second.stock) return false;
    wrapper = std::move(it->second.wrapper);
    t.entries.erase(it);
  }
  if (wrapper) wrapper->m_hObject = nullptr;  // the wrapper never owned it
  return true;
}

bool IsStock(HGDIOBJ h) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.entries.find(h);
  return it != t.entries.end() && it->second.stock;
}

// An attached owner wins over the wrapper. The wrapper is made on the first request and returned
// again later, so repeated calls for an unowned handle give the same pointer until the handle is
// removed.
CGdiObject* OwnerOf(HGDIOBJ h) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.entries.find(h);
  if (it == t.entries.end()) return nullptr;
  Entry& e = it->second;
  if (e.owner) return e.owner;
  if (!e.wrapper) {
    e.wrapper = MakeWrapper(e.data->kind);
    // Set directly, not through Attach, which would call SetOwner and lock the mutex already held
    // here.
    e.wrapper->m_hObject = h;
  }
  return e.wrapper.get();
}

CGdiObject* AttachedOwner(HGDIOBJ h) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.entries.find(h);
  return it == t.entries.end() ? nullptr : it->second.owner;
}

void SetOwner(HGDIOBJ h, CGdiObject* owner) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.entries.find(h);
  // Stock objects get no owner, since many C++ objects may hold the same stock handle at once.
  if (it != t.entries.end() && !it->second.stock) it->second.owner = owner;
}

// The raw pointer is valid only while the table or another shared_ptr keeps the bitmap alive; the
// local reference ends on return.
QImage* ImageOf(HBITMAP h) {
  auto b = BitmapOf(h);
  return b && !b->stock && !b->image.isNull() ? &b->image : nullptr;
}

HBITMAP BitmapFromImage(QImage image) {
  if (image.isNull()) return nullptr;
  auto b = std::make_shared<BitmapData>();
  b->image = std::move(image);
  return AddObject(b);
}

HGDIOBJ MarkStock(std::shared_ptr<ObjectData> data) {
  HGDIOBJ h = AddObject(std::move(data));
  // AddObject has released the mutex by now, so it can be locked again to set the flag.
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.entries[h].stock = true;
  return h;
}

}  // namespace vgdi

using namespace vgdi;

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (m_hObject || !h) return FALSE;
  m_hObject = h;
  SetOwner(h, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  // Another object may have attached the same handle since, so the entry is cleared only if it
  // still names this one.
  if (h && AttachedOwner(h) == this) SetOwner(h, nullptr);
  m_hObject = nullptr;
  return h;
}

// Forgets the handle before deleting it. A stock handle is merely let go and counts as success,
// whereas the global DeleteObject answers FALSE for it.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  if (IsStock(h)) return TRUE;
  SetOwner(h, nullptr);
  return ::DeleteObject(h);
}

// The leading :: is needed because the member of the same name hides the global function.
int CGdiObject::GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return h ? OwnerOf(h) : nullptr; }

BOOL DeleteObject(HGDIOBJ h) {
  if (!h || !Lookup(h) || IsStock(h)) return FALSE;
  // An owning C++ object forgets the handle, so its destructor does not delete it again.
  CGdiObject* owner = AttachedOwner(h);
  // The owner is read before this call because erasing the entry loses it; a wrapper is cleared
  // inside RemoveObject.
  bool removed = RemoveObject(h);
  if (owner && owner->m_hObject == h) owner->m_hObject = nullptr;
  return removed ? TRUE : FALSE;
}

int GetObject(HGDIOBJ h, int size, void* out) {
  auto d = Lookup(h);
  if (!d) return 0;
  // With a null `out` it reports the size needed. A buffer even one byte too small gives 0 and is
  // left untouched, so no partial structure is written.
  auto put = [&](const auto& value) {
    if (!out) return int(sizeof(value));
    if (size < int(sizeof(value))) return 0;
    std::memcpy(out, &value, sizeof(value));
    return int(sizeof(value));
  };
  switch (d->kind) {
    case Kind::Pen: {
      auto p = std::static_pointer_cast<PenData>(d);
      LOGPEN lp;
      lp.lopnStyle = UINT(p->style);
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return put(lp);
    }
    case Kind::Brush: {
      auto b = std::static_pointer_cast<BrushData>(d);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      return put(lb);
    }
    case Kind::Font: return put(std::static_pointer_cast<FontData>(d)->lf);
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<BitmapData>(d);
      BITMAP bm;
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      // Rows include padding: the 1x1 Mono stock bitmap reports 4 bytes, as Qt aligns the rows it
      // allocates to 32 bits.
      bm.bmWidthBytes = LONG(b->image.bytesPerLine());
      bm.bmBitsPixel = WORD(b->image.depth());
      bm.bmPlanes = 1;
      // The live buffer, not a copy. bits() detaches an image that shares its data with another
      // QImage, which would move the pixels.
      bm.bmBits = b->dibSection ? b->image.bits() : nullptr;
      return put(bm);
    }
    case Kind::Region: return 0;
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
  auto d = Lookup(h);
  if (!d) return 0;
  switch (d->kind) {
    // Decided by the custom dash lengths alone, not by the type bits in the style.
    case Kind::Pen: return std::static_pointer_cast<PenData>(d)->userStyle.empty() ? OBJ_PEN : OBJ_EXTPEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
  }
  return 0;
}

HGDIOBJ GetStockObject(int which) {
  // Built once, on the first call, so each stock number keeps the same handle for the whole run.
  // Numbers without an object, such as 9, stay null.
  struct Stock {
    HGDIOBJ objects[20] = {};
    Stock() {
      auto brush = [](UINT style, COLORREF c) {
        auto b = std::make_shared<BrushData>();
        b->style = style;
        b->color = c;
        return MarkStock(b);
      };
      auto pen = [](int style, COLORREF c) {
        auto p = std::make_shared<PenData>();
        p->style = style;
        p->color = c;
        return MarkStock(p);
      };
      objects[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
      objects[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
      objects[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
      objects[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
      objects[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
      objects[NULL_BRUSH] = brush(BS_NULL, 0);
      objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
      objects[BLACK_PEN] = pen(PS_SOLID, 0);
      objects[NULL_PEN] = pen(PS_NULL, 0);
      LOGFONTW lf;
      // A character height of 12 pixels, which is 9 points at 96 dpi (9 * 96 / 72).
      lf.lfHeight = -12;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      SetFaceName(lf, u"MS Shell Dlg");
      objects[DEFAULT_GUI_FONT] = MarkStock(MakeFontData(lf));
      objects[SYSTEM_FONT] = objects[DEFAULT_GUI_FONT];
      auto bm = std::make_shared<BitmapData>();
      bm->image = QImage(1, 1, QImage::Format_Mono);
      bm->image.fill(1);
      // This flag makes ImageOf refuse the placeholder; the table's own stock flag, set by
      // MarkStock, is what blocks deletion.
      bm->stock = true;
      objects[19] = MarkStock(bm);
    }
  };
  static Stock* stock = new Stock;
  return which >= 0 && which < 20 ? stock->objects[which] : nullptr;
}

HBITMAP vgdi::StockBitmap() { return GetStockObject(19); }
