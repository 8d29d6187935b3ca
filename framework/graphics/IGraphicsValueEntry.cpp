// Value entry: a popup menu of a parameter's display texts or a text box,
// and applying what the user chose. Editor thread only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/PopupMenu.h"
#include "framework/plugbase/IParamRecord.h"

namespace {
bool OffersMenu(const IParamRecord& param) {
  return param.kind == KindChoice || (param.kind == KindToggle && !param.displayTexts.empty());
}
}  // namespace

void IGraphics::OpenValueEntry(IControl* control, IParamRecord* param, const IRect* area) {
  if (!control || !param || !area) return;
  if (OffersMenu(*param)) {
    const std::string current = param->FormatValueText(param->value, ParamValueForm::Plain);
    PopupMenu menu;
    const int n = static_cast<int>(param->displayTexts.size());
    for (int pos = 0; pos < n; ++pos) {
      PopupMenuItem item;
      const char* text = param->DisplayTextFor(pos);
      item.text = text ? text : "";
      item.flags = item.text == current ? MenuItemChecked : 0;
      menu.items.push_back(std::move(item));
    }
    if (PopupMenu* chosen = ShowPopupMenu(menu, *area)) {
      control->ApplyUserValue(param->NormalizedFromPlain(chosen->chosenItem));
    }
    return;
  }
  double v = param->value;
  if (param->displayNegated) v = -v;
  char text[64];
  if (param->displayPrecision > 0) {
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(param->displayPrecision), v);
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
  }
  CreateValueEntryBox(control, control->TextStyle(), *area, text, param);
}

void IGraphics::ApplyEnteredText(IControl* control, IParamRecord* param, const char* text) {
  if (!control) return;
  if (!text) text = "";
  if (!param) {
    control->AcceptEnteredText(text);
    return;
  }
  double v;
  if (param->kind == KindToggle || param->kind == KindChoice) {
    int32_t w = 0;
    v = param->ValueOfDisplayText(text, &w) ? w : 0.0;
  } else {
    v = std::atof(text);
    if (param->displayNegated) v = -v;
  }
  control->ApplyUserValue(param->NormalizedFromPlain(v));
}
