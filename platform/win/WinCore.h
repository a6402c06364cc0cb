// The Qt-free half of the Win32 vocabulary in one include: types, text, code pages, byte
// layouts, ini files, paths and files, numbers, the clock, process ids, messages, threads.
#pragma once

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/LogSink.h"
#include "platform/win/MessageTarget.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinThread.h"
#include "platform/win/WinTypes.h"
