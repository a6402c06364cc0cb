// LoginPictureSource: fills the login image cache from the broker's login configuration (the
// account service's "loginConfig/pictures"): the login window's picture and the top logo's advert
// of each environment, with their links and captions; each picture is downloaded into "ad/" of
// the program folder. The login window starts it on a worker at start-up and is told (0x28B8 with
// 100, then 101) once the pictures are there.
#pragma once

#include <string>
#include <vector>

#include "login/websvc/LoginImageCache.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// The path of the configuration below the account service's base address.
inline constexpr char kLoginPicturesPath[] = "/loginConfig/pictures";

// What one configuration names: for each of the three slots (the login picture, the top logo in
// the real and in the demo environment) its record, or an empty source when it names none.
struct LoginPictureConfig {
  ImageRecord login;
  ImageRecord topLogoReal;
  ImageRecord topLogoDemo;
};

// Reads the configuration's JSON reply ({"code":"success","data":{"login":{..},"topLogo":{"real":
// {..},"demo":{..}}}}, each record with "link", "text" and "image"); a record whose picture or link
// is no http address is left out. False for a reply that is no such JSON or not a success.
bool ParseLoginPictureConfig(const std::string& json, LoginPictureConfig* out);

// Worker thread: fetches the configuration below `centerUrl`, downloads each picture (at most
// 2 MB, written whole before it is renamed into place), fills the cache and posts 0x28B8 to
// `window` with 100 when the login picture is there and with 101 when a top-logo advert is. A
// failed step logs one line and leaves that picture out.
void FetchLoginPictures(const CString& centerUrl, HWND window);
