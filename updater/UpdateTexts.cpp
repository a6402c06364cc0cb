// The updater's own string table. Every text exists as entry id (simplified Chinese), id + 300
// (traditional Chinese) and id + 700 (English); it is compiled in, because the temporary copy
// runs from a folder that holds nothing else.
#include <cerrno>
#include <map>

#include "updater/UpdateApp.h"

namespace update_texts {

// One text in three languages, stored under three keys derived from id. New ids must keep the
// three ranges apart: the rows here run from 102 to 202, so their other keys lie within 402 to 502
// and 802 to 902, and a row with id 402 would clash with the traditional text of 102.
struct Row {
  UINT id;
  const char16_t* simplified;
  const char16_t* traditional;
  const char16_t* english;
};

constexpr const char16_t* kTitle = u"VRM2";

// Row order carries no meaning for lookups, since the texts are found by id. Some are format
// strings: UpdateFailureCause gives 187 an int for its %d in whichever language is picked, so a
// placeholder's type and position must agree across the three columns.
const Row kRows[] = {
    {102, u"出错：无法加载升级脚本\n %s", u"出錯：無法加載升級腳本\n %s", u"Error: Unable to load the upgrade script \\ n% s"},
    {103, u"成功加载升级脚本！", u"成功加載升級腳本！", u"Successfully loaded the upgrade script！"},
    {104, u"无法加载脚本库Brimwel.ucl", u"無法加載腳本庫Brimwel.ucl", u"Unable to load the script library Brimwel.ucl"},
    {105, u"无法下载文件，HTTP 错误码：%d", u"無法下載文件，HTTP 錯誤碼：%d", u"Can not download files, HTTP error code:% d"},
    {106, u"正在下载更新包...", u"正在下載更新包...", u"Downloading update packages ..."},
    {107, u"下载成功，开始解压更新包...", u"下載成功，開始解壓更新包...",
     u"Download successful ,start extracting update package ..."},
    {108, u"升级完成,已经更新至", u"升級完成,已經更新至", u"Upgrade Completed, Updated to"},
    {109, u"未指定升级脚本文件", u"未指定升級腳本文件", u"Upgrade script file is not specified"},
    {110, u"重启程序", u"重啟程序", u"Restart"},
    {111, u"取消", u"取消", u"Cancel"},
    {112, u"开始升级", u"開始升級", u"Upgrade"},
    {113, u"所有下载地址都不可用，请确保您的网络能够正常使用，再尝试一次！\n如果还是不能成功，请联系在线客服！谢谢！",
     u"所有下載地址都不可用，請確保您的網絡能夠正常使用，再嘗試一次！\n如果還是不能成功，請聯繫在線客服！謝謝！",
     u"Network Error:Retry Or Contact Customer service"},
    {114, u"正在加载升级脚本...", u"正在加載升級腳本...", u"Loading the Upgrade Script ..."},
    {115, u"自动更新程序", u"自動更新程序", u"Automatic Update"},
    {116, u"更新说明", u"更新說明", u"Update Details"},
    {118, u"重试", u"重試", u"Retry"},
    {kTextInstallCancelled, u"升级已取消，程序文件未改变。", u"升級已取消，程序文件未改變。",
     u"Update cancelled. The program's files are unchanged."},
    {kTextProgramStillRunning, u"无法结束正在运行的程序，请关闭程序后再试。", u"無法結束正在運行的程序，請關閉程序後再試。",
     u"The running program could not be ended. Close it and try again."},
    {kTextCancelWait, u"正在取消升级，请稍候...", u"正在取消升級，請稍候...", u"Cancelling the update, please wait ..."},
    {kTextParameterError, u"更新参数错误,请检查软件版本及更新地址！", u"更新參數錯誤,請檢查軟體版本及更新地址！",
     u"The update parameters are wrong: check the program's version and the update address."},
    {kTextDefaultNotes, u"平台功能优化", u"平台功能優化", u"Platform improvements"},
    {kTextStartFailed, u"无法启动 %s", u"無法啟動 %s", u"Failed to start %s"},
    {kTextCreateFailed, u"(%d)无法创建 %s", u"(%d)無法建立 %s", u"(%d)Failed to create %s"},
    {kTextCreateFolderFailed, u"无法创建文件夹 %s", u"無法建立資料夾 %s", u"Failed to create folder %s"},
    {kTextCopyFailed, u"(%d)无法复制 %s", u"(%d)無法複製 %s", u"(%d)Failed to copy %s"},
    {kTextWriteFolderFailed, u"无法写入程序文件夹 %s：", u"無法寫入程式資料夾 %s：",
     u"The program folder %s could not be written: "},
    {kTextExtractFailed, u"无法解压更新包：", u"無法解壓更新包：", u"The update package could not be extracted: "},
    {kTextCannotListPrograms, u"无法查看正在运行的程序，程序文件未改变。", u"無法查看正在執行的程式，程式檔案未改變。",
     u"The running programs could not be listed; the program's files are unchanged."},
    {kTextCauseDiskFull, u"磁盘空间不足。", u"磁碟空間不足。", u"the disk is full."},
    {kTextCauseReadOnly, u"文件夹是只读的。", u"資料夾是唯讀的。", u"the folder is read-only."},
    {kTextCauseNoPermission, u"没有写入权限。", u"沒有寫入權限。", u"permission denied."},
    {kTextCauseCrossDevice, u"文件夹跨越不同的磁盘，文件无法替换。", u"資料夾跨越不同的磁碟，檔案無法替換。",
     u"the folder spans another disk, so its files cannot be replaced."},
    {kTextCauseDiskError, u"读写错误（错误码 %d）。", u"讀寫錯誤（錯誤碼 %d）。", u"input/output error (code %d)."},
    {kTextCausePackageDamaged, u"更新包已损坏或不完整。", u"更新包已損壞或不完整。", u"the package is damaged or incomplete."},
    // The product titles, one per brand; this system has one brand.
    {117, kTitle, kTitle, kTitle},
    {119, kTitle, kTitle, kTitle},
    {120, kTitle, kTitle, kTitle},
    {121, kTitle, kTitle, kTitle},
    {122, kTitle, kTitle, kTitle},
    {123, kTitle, kTitle, kTitle},
    {124, kTitle, kTitle, kTitle},
    {125, kTitle, kTitle, kTitle},
    {126, kTitle, kTitle, kTitle},
    {130, kTitle, kTitle, kTitle},
    {150, kTitle, kTitle, kTitle},
    {160, kTitle, kTitle, kTitle},
    {201, kTitle, kTitle, kTitle},
    {202, kTitle, kTitle, kTitle},
};

// Entry id -> text, the three languages of a row at id, id + 300 and id + 700.
const std::map<UINT, const char16_t*>& Entries() {
  // Built on the first call and kept for the life of the process. A local static is initialised
  // once even when threads arrive together, and the map is never deleted, so a lookup during
  // static destruction still finds it.
  static const auto* entries = [] {
    auto* m = new std::map<UINT, const char16_t*>;
    // Assigning through operator[] means that a later row with the same key silently replaces an
    // earlier text.
    for (const Row& r : kRows) {
      (*m)[r.id] = r.simplified;
      (*m)[r.id + 300] = r.traditional;
      (*m)[r.id + 700] = r.english;
    }
    return m;
  }();
  return *entries;
}

}  // namespace update_texts

// Looks up the sum of id and the language's offset: id 118 with language 1 gives 418, the text 重試.
// Only the sum is searched, so 418 with language 0 finds that text too.
CString LoadUpdateTextIn(UINT id, int language) {
  static constexpr UINT kOffsets[] = {0, 300, 700};
  // Keeps the index inside the three elements of kOffsets.
  if (language < 0 || language > 2) return CString();
  const auto& entries = update_texts::Entries();
  const auto it = entries.find(id + kOffsets[language]);
  return it == entries.end() ? CString() : CString(it->second);
}

// Reads g_nLanguage at each call, so a changed language applies from the next lookup.
CString LoadUpdateText(UINT id) { return LoadUpdateTextIn(id, g_nLanguage); }

// Every nonzero error returns from inside the switch; 0 alone reaches the fallback at the end.
// With g_nLanguage 2, ENOSPC leads to key 183 + 700 = 883, "the disk is full."
CString UpdateFailureCause(int error, UINT fallback) {
  switch (error) {
    case 0: break;
    case ENOSPC:
    // An exhausted disk quota is reported as a full disk.
    case EDQUOT: return LoadUpdateText(kTextCauseDiskFull);
    case EROFS: return LoadUpdateText(kTextCauseReadOnly);
    case EACCES:
    case EPERM: return LoadUpdateText(kTextCauseNoPermission);
    case EXDEV: return LoadUpdateText(kTextCauseCrossDevice);
    // The number is kept in the text: EIO, 5 on Linux, reads "input/output error (code 5)." in
    // English.
    default: {
      CString text;
      text.Format(LoadUpdateText(kTextCauseDiskError), error);
      return text;
    }
  }
  CString text;
  // The 0 fills the %d of the default fallback; kTextCausePackageDamaged, for one, has no
  // placeholder to take it.
  text.Format(LoadUpdateText(fallback), 0);
  return text;
}
