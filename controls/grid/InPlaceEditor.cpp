/*
 * Keeps one factory for the whole program and opens editors through it, giving null while none is
 * registered.
 */
#include "controls/grid/InPlaceEditor.h"

namespace {
InPlaceEditorFactory& Factory() {
  static InPlaceEditorFactory factory;
  return factory;
}
}  // namespace

void SetInPlaceEditorFactory(InPlaceEditorFactory factory) { Factory() = std::move(factory); }

IInPlaceEditor* OpenInPlaceEditor(const InPlaceEditorParams& params) {
  return Factory() ? Factory()(params) : nullptr;
}
