/*
 * Derives plain captions from marked ones and builds the two-line text that names the loaded
 * library.
 */
#include "panel/panel_texts.h"

namespace panel {

std::string WithoutMnemonic(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A lone '&' at the end marks nothing and is dropped.
      if (i + 1 == text.size()) break;
      // Stepping past the mark copies the next character unexamined, so "&&" yields one '&'.
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

std::string LoadedLibraryText(bool simulated_encoder, std::string_view path) {
  const std::string_view kind = simulated_encoder
                                    ? "模拟发卡器[Simulated encoder]"
                                    : "厂家动态库[Maker's library]";
  std::string text = "已加载的库[Loaded library]：";
  text += kind;
  text += '\n';
  text += path;
  return text;
}

}  // namespace panel
