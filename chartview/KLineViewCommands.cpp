#include "chartview/KLineViewCommands.h"

namespace {
IKLineViewCommands* g_commands = nullptr;
}  // namespace

IKLineViewCommands* GetKLineViewCommands() { return g_commands; }

void SetKLineViewCommands(IKLineViewCommands* commands) { g_commands = commands; }
