// OrderInfoValues: what the order entry remembers per product in the account's OrderInfo.ini
// (band, lots and points mode of the last market and pending order), read raw as stored. The
// order dialogs read it when they open for a product and write it after every result.
#pragma once

#include "platform/win/String.h"

struct OrderInfoValues {
  CString band = u"0";      // Band: band of the last market order, in points
  CString hands = u"0";     // Hands: lots of the last market order
  int pips = 0;             // nPips: points mode of the last market order
  CString conPrice = u"0";  // ConPrice: always written "0"
  CString conHands = u"0";  // ConHands: lots of the last pending order
  int conPips = 0;          // ConPips: points mode of the last pending order
};

// The six values of the section (the defaults above where a key or the file is missing, or the
// account name cannot name a folder).
OrderInfoValues ReadOrderInfo(const CString& section);
// Writes the six values into the section; nothing for an empty section or an unsafe account.
void WriteOrderInfo(const CString& section, const OrderInfoValues& values);
// Writes Band ("%d") and Hands ("%f") alone, as the one-click panel and the close dialog keep
// them; nothing for an empty section.
void WriteOrderInfoKey(const CString& section, const WCHAR* key, const CString& value);
