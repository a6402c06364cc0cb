#include "marketdata/IndicatorResultSet.h"

void IndicatorLine::Reserve(int count) {
  if (buffer_ && capacity >= count) return;
  Release();
  if (count <= 0) return;
  buffer_ = std::make_unique<double[]>(std::size_t(count));
  capacity = count;
  AttachValues(buffer_.get(), count);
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
