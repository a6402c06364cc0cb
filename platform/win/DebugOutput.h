// OutputDebugStringW: the program's debugger lines. They go to stderr when VRM2_DEBUG is set;
// tests install a sink to see them.
#pragma once

#include "platform/win/String.h"

// Passes the text on unchanged (a trailing line feed is the caller's).
void OutputDebugStringW(const WCHAR* text);

// Replaces where the lines go (null: back to stderr under VRM2_DEBUG, else nowhere).
using DebugOutputSink = void (*)(const CString& text);
void SetDebugOutputSink(DebugOutputSink sink);
