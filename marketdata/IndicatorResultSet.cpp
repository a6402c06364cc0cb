/*
 * Manages the value buffers of indicator lines, pairing each change of buffer_ with an
 * AttachValues call so that the base class sees the current buffer.
 */
#include "marketdata/IndicatorResultSet.h"

void IndicatorLine::Reserve(int count) {
  if (buffer_ && capacity >= count) return;
  // The old buffer is freed before the new one is allocated: values are not carried over, and a
  // std::bad_alloc leaves the line empty with capacity 0.
  Release();
  if (count <= 0) return;
  buffer_ = std::make_unique<double[]>(std::size_t(count));
  capacity = count;
  AttachValues(buffer_.get(), count);
}

std::unique_ptr<double[]> IndicatorLine::Adopt(std::unique_ptr<double[]> buffer, int count) {
  std::unique_ptr<double[]> old = std::move(buffer_);
  buffer_ = std::move(buffer);
  capacity = buffer_ ? count : 0;
  AttachValues(buffer_.get(), capacity);
  return old;
}

void IndicatorLine::Release() {
  buffer_.reset();
  capacity = 0;
  AttachValues(nullptr, 0);
}

void IndicatorResultSet::Clear() {
  for (IndicatorLine& line : lines) line.Release();
  lineCount = 0;
}
