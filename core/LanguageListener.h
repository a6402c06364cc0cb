// ILanguageListener: how an interface-language change reaches the market data's code
// dictionary (its display names) without core knowing market data. Market data registers
// it at start-up; tests register a fake. With none registered the step is skipped.
#pragma once

class ILanguageListener {
 public:
  virtual ~ILanguageListener() = default;
  // Switches the dictionary's display names to the language (0, 1 or 2). UI thread.
  virtual void SetLanguage(int language) = 0;
};

// Registers the one listener, not owned (null removes it).
void SetLanguageListener(ILanguageListener* listener);
ILanguageListener* GetLanguageListener();
