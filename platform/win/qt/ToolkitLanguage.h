// The toolkit's own words in the interface language: the file dialogs, the standard buttons of
// message boxes, the edit menus of text boxes. Qt ships them as translations (Debian's
// qt6-translations-l10n); without that package they stay English.
#pragma once

// Simplified (0) or traditional (1) Chinese: Qt's translations of that language are used from now
// on, in place of any earlier ones; English (2) and anything else: Qt's own English words. Windows
// made afterwards show them. False when a Chinese language was asked for and its translations could
// not be loaded (the words stay English; the log says so), or before the application object
// exists. UI thread.
bool UseToolkitLanguage(int language);
