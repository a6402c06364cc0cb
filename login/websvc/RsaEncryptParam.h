// RsaEncryptParam: the parameter of an account request as the service reads it: the text cut into
// pieces of at most 117 bytes, each RSA-enciphered with the key file beside the program, the blocks
// base64-encoded and the base64 text escaped for a form body. Called on Logic's workers; stateless.
#pragma once

#include <string>

// The escaped parameter, or empty when the text is empty, the key file is missing or unreadable, or
// any piece fails (a partial ciphertext is never sent). The key file is "<program folder>public.pem"
// for an empty `keyName`, else "<program folder><keyName>.pem"; a key name that is not a plain file
// name gives empty. Every length is served.
std::string RsaEncryptParam(const std::string& text, const std::string& keyName);

// The piece sizes of a text of `length` bytes: ceil(n / ceil(n / 117)) each, the last the rest.
int RsaParamPieceSize(std::size_t length);

// Letters and digits stay, a white-space character becomes "+", every other byte "%XX" (upper case).
std::string EscapeFormValue(const std::string& text);
