#include "trading/InterfaceSymbol.h"

CInterfaceSymbol* CInterfaceSymbol::GetInstance() {
  static CInterfaceSymbol* registry = new CInterfaceSymbol;  // never deleted: entries point into it
  return registry;
}
