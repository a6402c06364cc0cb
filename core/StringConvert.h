// The crossings between CString (UTF-16) and byte strings (ANSI = GBK, or UTF-8),
// and the two encodings other parts put on the wire: CRC-32 and base64.
// Stateless; any thread may call them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/String.h"

// ANSI (GBK) bytes up to the first NUL as wide text.
CString StdStringToCString(const std::string& ansi);
// Wide text as ANSI (GBK) bytes; a character GBK cannot hold becomes '?'.
std::string CStringToStdString(const CString& text);
// NUL-terminated UTF-8 as wide text; ill-formed sequences become U+FFFD.
CString Utf8ToCString(const char* utf8);

// CRC-32 (IEEE 802.3, reflected 0xEDB88320) over exactly `length` bytes; 0 for none.
std::uint32_t Crc32(const void* data, unsigned length);

// Base64 (RFC 4648, padded, no line breaks) into 16-bit characters followed by a NUL.
// Returns the character count without the NUL; -1 for null data or a negative
// length; with a null buffer only the count. The caller gives room for count + 1.
int Base64Encode(const void* data, int length, char16_t* out);
// The same with the buffer's capacity in characters: -1, and nothing written,
// when the encoding and its NUL do not fit.
int Base64Encode(const void* data, int length, char16_t* out, int capacity);
