// CurlSockets: libcurl's connections opened close-on-exec (libcurl opens them without), so a
// program the terminal or the updater starts while a request runs never holds one. Every easy
// handle the program makes calls UseCloseOnExecSockets.
#pragma once

#include <curl/curl.h>
#include <sys/socket.h>

// libcurl's socket-open callback: the socket it asks for, close-on-exec; CURL_SOCKET_BAD when none.
inline curl_socket_t OpenCloseOnExecSocket(void*, curlsocktype, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

inline void UseCloseOnExecSockets(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &OpenCloseOnExecSocket);
}
