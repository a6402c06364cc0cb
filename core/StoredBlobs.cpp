#include "core/StoredBlobs.h"

#include "platform/storvik/Storvik.h"

std::optional<BlobBytes> LoadStoredBlob(const std::function<BOOL(void* buf, int& size)>& load) {
  int size = 0;
  if (!load(nullptr, size) || size < 0) return std::nullopt;
  // One spare byte keeps the buffer pointer non-null for an empty blob.
  BlobBytes bytes(std::size_t(size) + 1);
  int got = size;
  if (!load(bytes.data(), got) || got < 0 || got > size) return std::nullopt;
  bytes.resize(std::size_t(got));
  return bytes;
}

std::optional<BlobBytes> LoadUserConfigBlob(int type) {
  return LoadStoredBlob(
      [type](void* buf, int& size) { return CStorvik::GetInstance()->LoadUserConfigParamBlobInfo(type, buf, size); });
}

std::optional<BlobBytes> LoadDefaultConfigBlob(int type) {
  return LoadStoredBlob([type](void* buf, int& size) {
    return CStorvik::GetInstance()->LoadDefaultConfigParamBlobInfo(type, buf, size);
  });
}

bool SaveUserConfigBlob(int type, const BlobBytes& bytes) {
  return CStorvik::GetInstance()->SavUserConfigParamBlobInfo(type, bytes.data(), int(bytes.size())) != FALSE;
}

std::optional<BlobBytes> LoadDefaultPageLayout() { return LoadDefaultConfigBlob(DB_CONFIG_PAGE); }

std::optional<BlobBytes> LoadUserPageLayout(const CString& name) {
  return LoadStoredBlob([&name](void* buf, int& size) {
    return CStorvik::GetInstance()->LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, name, buf, size);
  });
}
