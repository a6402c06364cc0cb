/*
 * Keeps the one registered command layer of the K-line views, null until one is set, and lets a
 * seam slot report whether it is bound.
 */
#include "chartview/KLineViewCommands.h"

#include "core/UnboundSeam.h"

namespace {
IKLineViewCommands* g_commands = nullptr;
// Unbound, a chart's commands answer nothing.
const SeamSlot kKLineViewCommandsSlot("IKLineViewCommands", [] { return g_commands != nullptr; });
}  // namespace

IKLineViewCommands* GetKLineViewCommands() { return g_commands; }

void SetKLineViewCommands(IKLineViewCommands* commands) { g_commands = commands; }
