// The toolkit's own words and forms in the interface language: the file dialogs (their words,
// the kinds of the files and their dates), the standard buttons of message boxes, the edit menus
// of text boxes, the calendars. Qt ships its words as translations (Debian's
// qt6-translations-l10n); without that package they stay English.
#pragma once

class QAbstractProxyModel;
class QObject;

// Simplified (0) or traditional (1) Chinese: Qt's translations of that language are used from now
// on, in place of any earlier ones, with the few file-list words they lack; English (2) and
// anything else: Qt's own English words. The toolkit's default locale becomes the language's
// (Chinese of China, Chinese of Taiwan, English of the United States), so dates, calendars and
// the kinds of files follow it. Windows made afterwards show them. False when a Chinese language
// was asked for and its translations could not be loaded (the words stay English; the log says
// so), or before the application object exists. UI thread.
bool UseToolkitLanguage(int language);

// A view of a file dialog's list (a QFileSystemModel) that writes the files' sizes and modified
// times in the default locale's words and form (字节 / 位元組 and KB, MB, ... in Chinese): the list
// itself writes them in the machine's, which a running program cannot change. The file dialog takes it with setProxyModel; `parent` owns it.
QAbstractProxyModel* NewFileListInLanguage(QObject* parent);
