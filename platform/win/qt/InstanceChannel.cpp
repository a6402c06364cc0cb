#include "platform/win/qt/InstanceChannel.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include "platform/win/DebugOutput.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/Files.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Wnd.h"

namespace {

constexpr int kMaxNameChars = 64;  // keeps the path within a socket address
constexpr int kMaxRequestBytes = 32;
constexpr int kConnectMs = 1000;
// A running instance that accepted the connection is alive: it may be busy starting up, with its
// event loop away for seconds on a loaded machine, and giving up early would start a second
// instance beside it. The wait ends at once when it answers or goes away (the socket closes).
constexpr int kAnswerMs = 30000;
constexpr int kIdleClientMs = 2000;
constexpr UINT kFirstAppMessage = 0x400;  // WM_USER
constexpr UINT kLastAppMessage = 0x7FFF;

struct Listener {
  QLocalServer server;
  CString className;
  CString path;  // where it listens: the runtime folder may have changed since
};
std::unique_ptr<Listener> g_listener;

// "0x5BC,100" -> message and wParam; false for anything else.
bool ParseRequest(const QByteArray& line, UINT& msg, WPARAM& wParam) {
  const QList<QByteArray> parts = line.trimmed().split(',');
  if (parts.size() != 2 || !parts[0].startsWith("0x")) return false;
  bool okMsg = false, okParam = false;
  const uint m = parts[0].mid(2).toUInt(&okMsg, 16);
  const uint w = parts[1].toUInt(&okParam, 10);
  if (!okMsg || !okParam || m < kFirstAppMessage || m > kLastAppMessage) return false;
  msg = m;
  wParam = w;
  return true;
}

void Answer(QLocalSocket* client, const CString& className) {
  if (!client->canReadLine()) {
    if (client->bytesAvailable() > kMaxRequestBytes) client->abort();
    return;
  }
  UINT msg = 0;
  WPARAM wParam = 0;
  bool posted = false;
  if (ParseRequest(client->readLine(kMaxRequestBytes + 1), msg, wParam)) {
    HWND target = FindWindowW(className, nullptr);
    posted = target && PostMessageW(target, msg, wParam, 0);
    CString line;
    line.Format(u"instance channel: 0x%X (%u, 0) %s [%s]\r\n", msg, unsigned(wParam),
                posted ? u"posted to" : u"found no window of", className);
    OutputDebugStringW(line);
  }
  client->write(posted ? "1\n" : "0\n");
  client->flush();
  client->disconnectFromServer();
}

}  // namespace

CString InstanceChannelPath(const CString& className) {
  const CString folder = GetXdgRuntimeDir();
  if (folder.IsEmpty()) return CString();
  CString name;
  for (int i = 0; i < className.GetLength() && i < kMaxNameChars; ++i) {
    const char16_t c = className[i];
    const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                      c == u'.' || c == u'_';
    name += safe && !(i == 0 && c == u'.') ? c : u'_';
  }
  if (name.IsEmpty()) name = CString(u"_");  // (a literal assigned here draws g++ 12's false -Wrestrict)
  return folder + u"/" + name;
}

bool StartInstanceListener(const CString& className) {
  const CString path = InstanceChannelPath(className);
  if (g_listener && g_listener->className == className && g_listener->path == path && g_listener->server.isListening())
    return true;
  StopInstanceListener();
  if (path.IsEmpty() || !MakeFolders(path.Left(path.ReverseFind(u'/')))) return false;
  auto listener = std::make_unique<Listener>();
  listener->className = className;
  listener->path = path;
  QLocalServer& server = listener->server;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = ToQString(path);
  // Only a live answer means another instance owns the channel; a file without a listener is
  // what a killed instance left behind. (Listening with access options would replace even a
  // live owner's file, so the owner is asked first.)
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectMs)) return false;
  }
  QLocalServer::removeServer(name);
  if (!server.listen(name)) return false;
  const CString cls = className;
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, cls] {
    while (QLocalSocket* client = server.nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      QObject::connect(client, &QLocalSocket::readyRead, client, [client, cls] { Answer(client, cls); });
      // A peer that connects and stays silent is dropped.
      QTimer::singleShot(kIdleClientMs, client, [client] { client->abort(); });
      if (client->bytesAvailable() > 0) Answer(client, cls);
    }
  });
  g_listener = std::move(listener);
  return true;
}

void StopInstanceListener() {
  if (!g_listener) return;
  g_listener->server.close();  // also removes the socket file
  g_listener.reset();
}

BOOL PostToRunningInstance(const CString& className, UINT msg, WPARAM wParam) {
  if (msg < kFirstAppMessage || msg > kLastAppMessage) return FALSE;
  const CString path = InstanceChannelPath(className);
  if (path.IsEmpty()) return FALSE;
  QLocalSocket socket;
  socket.connectToServer(ToQString(path));
  if (!socket.waitForConnected(kConnectMs)) return FALSE;
  CString request;
  request.Format(u"0x%X,%u\n", msg, unsigned(wParam));
  socket.write(request.ToUtf8().c_str());
  if (!socket.waitForBytesWritten(kConnectMs)) return FALSE;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMs)) return FALSE;
  }
  return socket.readLine(8).trimmed() == "1" ? TRUE : FALSE;
}
