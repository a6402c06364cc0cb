/*
 * Answers caption font and colour requests from the configuration on each call, keeping no copy,
 * until BindCaptionStylePort puts another port in front.
 */
#include "chartwnd/CaptionStylePort.h"

#include "core/Config.h"

namespace {

class ConfigCaptionStyle : public ICaptionStylePort {
 public:
  LOGFONTW GetFont(int index) const override { return CConfig::GetInstance()->GetFont(index); }
  // An index outside the table gives black rather than a read past it.
  COLORREF GetColour(int index) const override {
    const auto& colours = CConfig::GetInstance()->GetCurrentColourScheme().colours;
    return index >= 0 && index < int(colours.size()) ? colours[std::size_t(index)] : 0;
  }
};

ICaptionStylePort* g_captionStyle = nullptr;

}  // namespace

ICaptionStylePort& CaptionStylePort() {
  // Built on the first call, so it depends on no initialisation order between files.
  static ConfigCaptionStyle real;
  return g_captionStyle ? *g_captionStyle : real;
}

void BindCaptionStylePort(ICaptionStylePort* port) { g_captionStyle = port; }
