// CKLineOrderLines: the lines of the user's positions and pending orders over a K-line window.
// So far what the window tells it (the product it shows), counted; the lines themselves come
// with the order lines' own work.
#pragma once

class CKLineOrderLines {
 public:
  virtual ~CKLineOrderLines() = default;
  // Rebuilds the lines of the product's positions and orders.
  virtual void Reload(int productId) {
    m_nProductId = productId;
    ++m_nReloads;
  }

  int m_nProductId = 0;
  int m_nReloads = 0;
};
