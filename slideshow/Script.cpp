// The script walk: one row per tick; a marker row changes the picture and the row after it is
// shown in the same tick. Shown rows enter at l1 and climb one caption row per tick.
#include <array>
#include <string>

#include "slideshow/MainForm.h"
#include "slideshow/ScriptRows.h"

namespace slideshow {

int MarkerNumber(const std::string& row) {
  static const std::string kWord = "image";
  if (row.size() < kWord.size() + 1 || row.size() > kWord.size() + 2) return 0;
  if (row.compare(0, kWord.size(), kWord) != 0) return 0;
  int number = 0;
  for (std::size_t i = kWord.size(); i < row.size(); ++i) {
    if (row[i] < '0' || row[i] > '9') return 0;
    number = number * 10 + (row[i] - '0');
  }
  const bool leadingZero = row[kWord.size()] == '0';
  return !leadingZero && number >= 1 && number <= 14 ? number : 0;
}

int Tfmmain::MarkerAt(std::int32_t index) const {
  if (!ScriptMarkers.empty()) return ScriptMarkers[static_cast<std::size_t>(index)];
  return MarkerNumber(lbtext->Items[static_cast<std::size_t>(index)]);
}

void Tfmmain::tmSpeedTimer(forms::TComponent*) { AdvanceScript(); }

void Tfmmain::AdvanceScript() {
  const auto& rows = lbtext->Items;
  const auto n = static_cast<std::int32_t>(rows.size());
  if (n == 0) return;  // nothing to read; the form never holds an empty script
  if (ScriptIndex > n - 1) ScriptIndex = 0;
  if (const int marker = MarkerAt(ScriptIndex)) {
    ShowPage(marker);
    ++ScriptIndex;
  }
  const std::array<forms::TLabel*, 8> stack{l1, l2, l3, l4, l5, l6, l7, l8};
  for (int i = 7; i >= 1; --i) stack[i]->SetCaption(stack[i - 1]->Caption());
  if (ScriptIndex <= n - 1) l1->SetCaption(rows[ScriptIndex]);
  ++ScriptIndex;
}

}  // namespace slideshow
