// TokenStack: the small list of token ids that the formula evaluator uses as its operand stack
// (and that can serve as a queue: values taken from the tail come out in the order they were pushed).
#pragma once

#include <cstdint>
#include <deque>

class TokenStack {
 public:
  // Puts `value` at the head and returns it.
  std::int32_t Push(std::int32_t value) {
    items_.push_front(value);
    return value;
  }
  // Takes the head (the newest value); 0 when the stack is empty.
  std::int32_t Pop() {
    if (items_.empty()) return 0;
    std::int32_t v = items_.front();
    items_.pop_front();
    return v;
  }
  // Takes the tail (the oldest value); 0 when the stack is empty.
  std::int32_t PopTail() {
    if (items_.empty()) return 0;
    std::int32_t v = items_.back();
    items_.pop_back();
    return v;
  }
  // The head without taking it; 0 when the stack is empty.
  std::int32_t Peek() const { return items_.empty() ? 0 : items_.front(); }
  bool IsEmpty() const { return items_.empty(); }
  int Count() const { return int(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::deque<std::int32_t> items_;
};
