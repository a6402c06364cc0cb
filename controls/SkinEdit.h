// CSkinEdit: the login window's edit; it behaves exactly as the class library's edit control.
#pragma once

#include "platform/win/qt/Edit.h"

class CSkinEdit : public CEdit {};
