// ColourScheme: a named set of 60 colours with its style, as the user and default scheme lists
// and the current scheme of CConfig hold it. Painting code of the quote, chart and trade windows
// reads the current scheme's colours by index.
#pragma once

#include <array>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct ColourScheme {
  static constexpr int kColourCount = 60;
  // The colours that the price-sign helpers read.
  static constexpr int kRise = 35;
  static constexpr int kUnchanged = 36;
  static constexpr int kFall = 37;

  CString name;                                 // empty for the current scheme
  std::array<COLORREF, kColourCount> colours{};
  int style = 0;                                // the skin style the scheme belongs to
  int extra = 0;                                // kept as stored; user schemes only
};

// The current scheme before anything is loaded.
ColourScheme InitialColourScheme();
