// CTypedInput: what a numeric box of the trade windows remembers of the user's typing for its
// owner's confirm: whether it refused a key or a paste and still reads what it read before the user
// typed (the trader typed, nothing of it went in, so what the box shows is not what was typed). The
// boxes (CTradeEdit2, the tiles' and settings' CTradeCombobox, the grid's cell editor) keep one and
// answer for it through ITypedInputBox; the trade windows' confirm asks FindRefusedInput.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

class CTypedInput {
 public:
  // The program put `text` in the box (its value, a step, a pick): the user's typing starts from it.
  void Placed(const CString& text) {
    m_placed = text;
    m_refused = false;
  }
  // The box refused a key or a paste of the user's and kept its text.
  void Refused() { m_refused = true; }
  // A change of the user's went in: what the box shows is the user's own.
  void Took() { m_refused = false; }
  // Once the trader has been told, the refusal no longer stands.
  void Forget() { m_refused = false; }
  // Whether the box refused what the user typed and, reading `shown`, still reads what it read
  // before the user typed.
  bool Stands(const CString& shown) const { return m_refused && shown == m_placed; }
  const CString& PlacedText() const { return m_placed; }

 private:
  CString m_placed;
  bool m_refused = false;
};

// A window that keeps a CTypedInput (the trade windows' numeric boxes).
class ITypedInputBox {
 public:
  virtual ~ITypedInputBox() = default;
  virtual CTypedInput& TypedInput() = 0;
};

// Whether box `box` refused what the user typed and still reads what it read before (false for a
// window that keeps no CTypedInput).
bool RefusedInputStands(HWND box);
// Forgets the refusal of box `box` (the trader has been told of it).
void ForgetRefusedInput(HWND box);
// The boxes within `window` (its descendants) that keep a CTypedInput, in the order they were made.
std::vector<HWND> TypedInputBoxesIn(HWND window);
// The first of `boxes` that is shown and enabled and whose refusal stands; null when none.
HWND FindRefusedInput(const std::vector<HWND>& boxes);
