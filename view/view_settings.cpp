/*
 * Changes tree view settings by copying the whole property set, editing one field and storing the
 * copy back. Fields not edited keep their values, and SetViewProps is what notifies observers.
 */
#include "view/view_settings.h"

#include "view/text_scale.h"

namespace {

// The reference points into the caller's copy, so the tree is unchanged until that copy is stored.
bool& ToggleField(TTreeViewProps& v, TViewToggle toggle) {
  switch (toggle) {
    case TViewToggle::vtLines:
      return v.ShowLines;
    case TViewToggle::vtButtons:
      return v.ShowButtons;
    case TViewToggle::vtRoot:
      break;
  }
  return v.ShowRoot;
}

}  // namespace

void SetViewToggle(TTreeNodes& nodes, TViewToggle toggle, bool on) {
  TTreeViewProps v = nodes.ViewProps();
  ToggleField(v, toggle) = on;
  nodes.SetViewProps(v);
}

void SetTreeFont(TTreeNodes& nodes, const TFontProps& font) {
  TTreeViewProps v = nodes.ViewProps();
  v.Font = font;
  nodes.SetViewProps(v);
}

void SetTreeColor(TTreeNodes& nodes, TColor color) {
  TTreeViewProps v = nodes.ViewProps();
  v.Color = color;
  nodes.SetViewProps(v);
}

void ApplyIndents(TTreeNodes& nodes, float& textScale, int32_t indent, int32_t percent) {
  // Written before SetViewProps, which notifies observers before returning, so a repaint started
  // there can already use the new scale.
  textScale = TextScaleFromPercent(percent);
  TTreeViewProps v = nodes.ViewProps();
  v.Indent = indent;
  // Told even when the indent stays: the new text height must show too.
  nodes.SetViewProps(v);
}
