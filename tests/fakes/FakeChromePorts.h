// FakeChromePorts: palette and caption-style ports with fixed answers, bound for as long as the
// object lives, so layer-window tests do not depend on the skin or the stored configuration.
#pragma once

#include <map>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/PalettePort.h"

class FakePalette : public IPalettePort {
 public:
  FakePalette() { BindPalettePort(this); }
  ~FakePalette() override { BindPalettePort(nullptr); }
  COLORREF GetColor(int entry) const override {
    auto it = colours.find(entry);
    return it == colours.end() ? RGB(1, 2, 3) : it->second;
  }
  std::map<int, COLORREF> colours;
};

class FakeCaptionStyle : public ICaptionStylePort {
 public:
  FakeCaptionStyle() { BindCaptionStylePort(this); }
  ~FakeCaptionStyle() override { BindCaptionStylePort(nullptr); }
  LOGFONTW GetFont(int index) const override {
    auto it = fonts.find(index);
    return it == fonts.end() ? LOGFONTW{} : it->second;
  }
  COLORREF GetColour(int index) const override {
    auto it = colours.find(index);
    return it == colours.end() ? 0 : it->second;
  }
  std::map<int, LOGFONTW> fonts;
  std::map<int, COLORREF> colours;
};
