// CArchive and CObject: the object archive of stored record files (the formula set file and the
// formula exchange files): numbers, wide strings and class-tagged objects, bounds-checked on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/String.h"

// Thrown by a loading archive when the bytes do not hold what is read: a short or inconsistent
// record, a length past the end, an unknown class or object tag, a schema other than the class's.
class CArchiveException : public std::runtime_error {
 public:
  enum Cause { generic = 1, endOfFile = 3, badIndex = 5, badClass = 6, badSchema = 7 };
  CArchiveException(Cause cause, const char* what) : std::runtime_error(what), m_cause(cause) {}
  Cause m_cause;
};

class CArchive;
class CObject;

// The class of an archivable object: its stored name, its schema number and the function that
// creates an empty object for a loading archive.
struct CRuntimeClass {
  const char* m_lpszClassName;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const = 0;
  // Reads or writes the object's fields (ar.IsLoading() tells which).
  virtual void Serialize(CArchive& ar) = 0;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // A storing archive: the bytes collect in memory (Data()); the caller writes them to a file.
  CArchive();
  // A loading archive over `size` bytes the caller keeps alive.
  CArchive(const void* data, std::size_t size);

  bool IsLoading() const { return loading_; }
  bool IsStoring() const { return !loading_; }

  // Numbers, little-endian. A read past the end throws CArchiveException (endOfFile).
  CArchive& operator<<(BYTE v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(std::int32_t v);
  CArchive& operator<<(DWORD v);
  CArchive& operator<<(float v);
  CArchive& operator>>(BYTE& v);
  CArchive& operator>>(WORD& v);
  CArchive& operator>>(std::int32_t& v);
  CArchive& operator>>(DWORD& v);
  CArchive& operator>>(float& v);

  // Wide text: bytes FF FE FF, the length in characters (one byte below 255; FF and a WORD below
  // 0xFFFE; FF FF FF and a DWORD), then UTF-16LE without terminator. A reader also takes text
  // without the FF FE FF tag as single-byte characters of the system code page (GBK).
  CArchive& operator<<(const CString& text);
  CArchive& operator>>(CString& text);

  // Raw bytes; a short read throws.
  void Write(const void* data, std::size_t n);
  void Read(void* data, std::size_t n);
  // Bytes a loading archive has not read yet.
  std::size_t Remaining() const { return reader_.Remaining(); }
  // Throws endOfFile unless `n` more bytes are there: a reader bounds a count or a length by it.
  void Require(std::size_t n);

  // An object with its class tag: null as WORD 0; the first object of a class in this archive as
  // WORD 0xFFFF, the schema (WORD), the name's length (WORD) and its ASCII bytes; later objects of
  // that class as WORD 0x8000 | the class's index. Class and object indexes are counted together
  // from 1, so the second object of the first class is tagged 0x8001.
  void WriteObject(const CObject* object);
  // Reads one tagged object of class `expected` (created by its creation function and filled by its
  // Serialize); null for the null tag. Any other class, a schema other than the class's, a tag that
  // names no class, or a reference to an earlier object (never written by WriteObject) throws.
  std::unique_ptr<CObject> ReadObject(const CRuntimeClass* expected);

  // The bytes a storing archive collected.
  const std::vector<std::uint8_t>& Data() const { return writer_.Data(); }

 private:
  void Check();
  std::uint32_t ReadLength(bool* wide);

  bool loading_;
  ByteReader reader_;
  ByteWriter writer_;
  // Class indexes of this archive (each class and each object takes the next index from 1).
  std::vector<const CRuntimeClass*> classes_;
  std::vector<std::uint32_t> classIndex_;
  std::uint32_t mapCount_ = 1;
};
