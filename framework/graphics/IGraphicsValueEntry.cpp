// Value entry: a popup menu of a parameter's display texts or a text box,
// and applying what the user chose. Editor thread only.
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
  // The number as a host shows it, so that what the box starts with reads
  // back through ApplyEnteredText as the value it shows.
  const std::string text =
      param->FormatValueText(param->value, ParamValueForm::Plain, ValueTextStyle::Number);
  CreateValueEntryBox(control, control->TextStyle(), *area, text.c_str(), param);
}

void IGraphics::ApplyEnteredText(IControl* control, IParamRecord* param, const char* text) {
  if (!control) return;
  if (!text) text = "";
  if (!param) {
    control->AcceptEnteredText(text);
    return;
  }
  // Read as every host format reads a typed value (IParamRecord::PlainFromText):
  // a text that is no value of the parameter (an emptied box, "1.2.3",
  // "nan") leaves it as it was instead of setting it to 0.
  double plain = 0.0;
  if (!param->PlainFromText(text, &plain)) return;
  control->ApplyUserValue(param->NormalizedFromPlain(plain));
}
